#pragma once

#include "Pipeline/AttentionReason.h"
#include "Pipeline/CallCompletionTracker.h"
#include "Pipeline/LiveStage.h"
#include "Pipeline/PipelineRunner.h"
#include "Pipeline/ProcessingIntent.h"
#include "Pipeline/RecoverySweep.h"
#include "Store/CallRecord.h"
#include "Support/Notices/NoticeEvent.h"
#include "Support/Setup/Failure.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace corvane {

class Clock;
class Timer;
class TimerScheduler;

// A notice's button: its localized label and what it does on the main thread.
struct ProcessingNoticeButton {
    QString label;
    std::function<void()> run;
};

// The road of a call after its audio is safe: queuing "process" runs and showing their stages,
// reacting to how each ended, the notes-ready and notes-failed completions learned from the call
// library, the attention reasons, the recovery sweep and imports. Main thread only; every
// callback it hands out holds it weakly.
class ProcessingCoordinator : public QObject {
    Q_OBJECT

public:
    enum class Window { calls, setup, settings };

    // What the application model lends it. `run` and `calls` are required; the rest may be empty.
    struct Host {
        std::function<void(const QStringList& arguments, PipelineRunner::Lane lane,
                           PipelineRunner::LineHandler, PipelineRunner::Completion)>
            run;
        std::function<QList<CallRecord>()> calls;
        std::function<void()> reloadStore;
        std::function<void(const NoticeEvent& notice, std::optional<QString> callID,
                           std::optional<QString> eventID, std::optional<ProcessingNoticeButton> button)>
            post;
        // A saved moment of this call that is past finalizing shows waiting for setup.
        std::function<void(const QString& callID)> noteWaitingForSetup;
        std::function<void(const QString& callID)> writeNotes;
        // Select the call, clear the import failure, open the calls window.
        std::function<void(const QString& callID)> showCall;
        // selectedCallID = the id (none clears the selection).
        std::function<void(const std::optional<QString>& callID)> select;
        std::function<void(Window window)> open;
        // The application is active, the calls window is key and the call is selected.
        std::function<bool(const QString& callID)> isShowingInPlace;
        // Microphone access denied or restricted (the QA override included).
        std::function<bool()> microphoneDenied;
        std::function<bool()> setupIncomplete;
        std::function<bool()> configUnreadable;
        std::function<bool()> skipsRecovery;
        const Clock* clock = nullptr;     // null: Clock::system()
        TimerScheduler* timers = nullptr; // null: TimerScheduler::main()
    };

    static constexpr double ownershipRecheckSeconds = 3.0;

    explicit ProcessingCoordinator(Host host, QObject* parent = nullptr);
    ~ProcessingCoordinator() override;

    // --- processing ---
    void process(const QString& callID, ProcessingIntent intent, bool announcesWaiting);
    void noteStage(const QString& label, const QString& callID);
    ProcessingIntent retryIntent(const QString& callID, std::optional<Failure::Kind> failure) const;
    void recheckOwnership(const QString& callID);
    void announceProcessingThatNeverRan(const QString& callID, const std::optional<QString>& reason);
    void resolve(const Failure::Action& action, const QString& callID);

    // --- completions and attention ---
    // The store's subscription: every publication of its calls.
    void callsPublished(const QList<CallRecord>& calls);
    void announce(const CallCompletionTracker::Completion& completion,
                  const std::optional<CallRecord>& record);
    void refreshProcessingCount(const QList<CallRecord>& calls);
    void refreshAttention();
    // The user looked at the call (selected it): its unopened failure ends.
    void callWasOpened(const QString& callID);

    // --- recovery and import ---
    void recover(const std::optional<QString>& only = std::nullopt);
    void importAudio(const QString& filePath);
    void showImportFailure(const Failure& failure);
    void clearImportFailure();

    // Quitting began: new runs, sweeps and the interrupted notice do nothing.
    void setTerminating();

    // --- published state ---
    const QSet<QString>& locallyQueued() const { return locallyQueued_; }
    const QHash<QString, LiveStage>& processingStages() const { return processingStages_; }
    const QSet<QString>& unopenedFailures() const { return unopenedFailures_; }
    const std::set<AttentionReason>& attentionReasons() const { return attentionReasons_; }
    int readyCount() const { return readyCount_; }
    int processingCount() const { return processingCount_; }
    const std::optional<Date>& processingStartedAt() const { return processingStartedAt_; }
    int importsInFlight() const { return importsInFlight_; }
    bool recoveryIsRunning() const { return recoveryIsRunning_; }
    const QHash<QString, QString>& recoveryDiagnostics() const { return recoveryDiagnostics_; }
    const std::optional<Failure>& importFailure() const { return importFailure_; }
    bool isTerminating() const { return isTerminating_; }

signals:
    void locallyQueuedChanged();
    void processingStagesChanged();
    void attentionReasonsChanged();
    void readyCountChanged();
    void processingCountChanged();
    void recoveryDiagnosticsChanged();
    void importFailureChanged();

private:
    struct Sweep;

    void finishRun(const QString& callID, bool announcesWaiting, const PipelineOutcome& outcome);
    void takeRecoveryLine(const std::shared_ptr<Sweep>& sweep, const QString& line);
    void finishSweep(const std::shared_ptr<Sweep>& sweep);
    void finishImport(const std::shared_ptr<std::optional<QString>>& imported,
                      const PipelineOutcome& outcome);
    ProcessingIntent sweepIntent(const QString& callID) const;
    void post(NoticeEvent notice, std::optional<QString> callID = std::nullopt,
              std::optional<QString> eventID = std::nullopt,
              std::optional<ProcessingNoticeButton> button = std::nullopt);
    ProcessingNoticeButton openCallsButton();
    std::optional<CallRecord> record(const QString& callID) const;
    // <home>/calls/<folder>/<file> of a listed call, or of the id when it is one safe folder name.
    std::optional<QString> callFile(const QString& callID, const char* file) const;
    void reloadStore();
    Date now() const;

    Host host_;
    QSet<QString> locallyQueued_;
    QHash<QString, LiveStage> processingStages_;
    QSet<QString> unopenedFailures_;
    std::set<AttentionReason> attentionReasons_;
    CallCompletionTracker completionTracker_;
    int readyCount_ = 0;
    int processingCount_ = 0;
    std::optional<Date> processingStartedAt_;
    int importsInFlight_ = 0;
    bool recoveryIsRunning_ = false;
    bool recoveryWasRequestedAgain_ = false;
    QHash<QString, QString> recoveryDiagnostics_;
    std::optional<Failure> importFailure_;
    bool isTerminating_ = false;
    std::vector<std::unique_ptr<Timer>> rechecks_;
};

} // namespace corvane
