#pragma once

#include "AppModel/PillRow.h"
#include "AppModel/RecordingState.h"
#include "AppModel/SavedMoment.h"
#include "AppModel/WindowRequest.h"
#include "Audio/RecordingHealth.h"
#include "Pipeline/LiveStage.h"
#include "Support/App/CaptureGate.h"
#include "Support/Config/CorvaneConfig.h"
#include "Support/Foundation/Date.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

QT_FORWARD_DECLARE_CLASS(QUrl)

namespace corvane {

// AppModelServices.h holds the services; AppModel/Surfaces.h the window identifiers.
enum class AppWindow;
class AppPreferences;
class AudioCheckOutcome;
class CallActivity;
class CallStore;
class HotKey;
class LevelMonitor;
class ProcessingCoordinator;
class SystemAudioProbe;
class SystemAudioProof;
struct AppModelServices;
struct CallRecord;
struct DetectedApp;
struct ModelParts;
struct PromptDecision;
class WindowRequests;

// The application's single model: drives every call from detection through recording and
// supervision to processing, and publishes its state for the surfaces. Its work is done by its
// parts (src/AppModel/); this is the face the views and the application object see. Main thread only.
class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<corvane::RecordingState> recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(std::optional<corvane::SavedMoment> savedMoment READ savedMoment NOTIFY savedMomentChanged)
    Q_PROPERTY(std::optional<corvane::PillRow> pillRow READ pillRow NOTIFY pillRowChanged)
    Q_PROPERTY(std::optional<corvane::ConsentRow> consentRow READ consentRow NOTIFY consentRowChanged)
    Q_PROPERTY(corvane::RecordingHealth recordingHealth READ recordingHealth NOTIFY recordingHealthChanged)
    Q_PROPERTY(std::optional<int> autoStopRemaining READ autoStopRemaining NOTIFY autoStopRemainingChanged)
    Q_PROPERTY(QList<corvane::WatchedApp> callsInProgress READ callsInProgress NOTIFY callsInProgressChanged)
    Q_PROPERTY(QList<corvane::WatchedApp> watchedApps READ watchedApps NOTIFY watchedAppsChanged)
    Q_PROPERTY(int processingCount READ processingCount NOTIFY processingCountChanged)
    Q_PROPERTY(int readyCount READ readyCount NOTIFY readyCountChanged)
    Q_PROPERTY(std::optional<corvane::Date> processingStartedAt READ processingStartedAt NOTIFY
                   processingCountChanged)
    Q_PROPERTY(
        corvane::AppModel::Stages processingStages READ processingStages NOTIFY processingStagesChanged)
    Q_PROPERTY(corvane::AppModel::Diagnostics recoveryDiagnostics READ recoveryDiagnostics NOTIFY
                   recoveryDiagnosticsChanged)
    Q_PROPERTY(std::optional<QString> selectedCallID READ selectedCallID WRITE setSelectedCallID NOTIFY
                   selectedCallIDChanged)
    Q_PROPERTY(QSet<QString> locallyQueued READ locallyQueued NOTIFY locallyQueuedChanged)
    Q_PROPERTY(QSet<QString> unfinalized READ unfinalized NOTIFY unfinalizedChanged)
    Q_PROPERTY(std::optional<QString> configError READ configError NOTIFY configErrorChanged)
    Q_PROPERTY(corvane::ReadingConfig readingConfig READ readingConfig NOTIFY readingConfigChanged)
    Q_PROPERTY(std::optional<QString> importFailure READ importFailure WRITE setImportFailure NOTIFY
                   importFailureChanged)
    Q_PROPERTY(bool textEntryHasFocus READ textEntryHasFocus NOTIFY textEntryHasFocusChanged)

public:
    using Services = AppModelServices;
    using Stages = QHash<QString, LiveStage>;
    using Diagnostics = QHash<QString, QString>;

    explicit AppModel(Services services, QObject* parent = nullptr);
    ~AppModel() override;

    // Timings, fixed once first read: the QA override when set, else the default.
    static double secondsBeforeAskingToVerifyCallAudio(); // 30 s, CORVANE_TEST_VERIFY_AFTER
    static double longestRecording();                     // 14400 s, CORVANE_TEST_RECORDING_LIMIT
    static double savedHoldSeconds();                     // 2 s, CORVANE_TEST_SAVED_SECONDS

    // --- start-up and the small operations ---
    void start();
    void showCall(const std::optional<QString>& callID);
    void writeNotes(const QString& callID);
    void handleShortcut();
    bool isShowingInPlace(const QString& callID) const;
    void onMainSynchronously(const std::function<void()>& body);
    void open(AppWindow window);
    void registerWindowOpeners(const std::map<AppWindow, std::function<void()>>& openers,
                               const QString& source);
    // Queues a request for the Calls window with the next serial and opens that window.
    WindowRequest request(WindowRequest::Kind kind);
    // The Calls window carried the request out.
    void fulfilled(const WindowRequest& request);
    const QList<WindowRequest>& windowRequests() const;
    qint64 windowRequestSerial() const;
    // Whether a text entry of the Calls window now has the focus; published on a later turn.
    void noteTextEntryFocus(bool hasFocus);
    void openConfigFile();
    // Follows a corvane:// link; origin says where it came from, for the log.
    void handle(const QUrl& url, const QString& origin);

    // --- the recording ---
    void startRecording(const std::optional<WatchedApp>& app, const QString& manualSourceName,
                        const QString& entry);
    void stopRecording(const QString& reason);
    // A surface lets the user keep a silent recording going.
    void keepRecordingThroughSilence();
    // Copies the sentence that tells the others in the call that notes are taken.
    void copyRecordingNotice();

    // --- the capture gate and the call prompt ---
    CaptureGate captureGate() const;
    void presentPrompt(const DetectedApp& app, double timeout, bool compact,
                       std::function<void(PromptDecision)> onDecision);
    void setAutoRecord(bool autoRecord, const WatchedApp& app);

    // --- configuration, processing, recovery and import ---
    void reloadConfig();
    void recover(const std::optional<QString>& only = std::nullopt);
    // Adds the audio file as a new call and processes it.
    void importAudio(const QString& filePath);
    // What the call is doing now, with what only this application knows.
    CallActivity activity(const CallRecord& record) const;

    // --- the audio check ---
    // Runs the check unless a recording, a call or another check stands in the way; the completion
    // gets the outcome on the main thread (never for a check that is no longer the current one).
    void runAudioCheck(bool includesMicrophone, bool endsWhenTheCallLaneHears,
                       std::function<void(const AudioCheckOutcome&)> completion);
    // Ends a running check as interrupted (the setup window closed).
    void cancelAudioCheck();
    // The running check; null while none runs.
    const std::shared_ptr<SystemAudioProbe>& audioCheck() const;

    // --- sleep, wake and quit ---
    void prepareForSleep();
    void resumeAfterWake();
    // Stops what the model owns within fixed limits; after it, late results and starts do nothing.
    void prepareToQuit();
    bool isTerminating() const;
    bool detectionSuspended() const;

    // --- published state ---
    const std::optional<RecordingState>& recording() const;
    const std::optional<SavedMoment>& savedMoment() const;
    const std::optional<PillRow>& pillRow() const;
    const std::optional<ConsentRow>& consentRow() const;
    const RecordingHealth& recordingHealth() const;
    const std::optional<int>& autoStopRemaining() const;
    const QList<WatchedApp>& callsInProgress() const;
    const QList<WatchedApp>& watchedApps() const;
    int processingCount() const { return processingCount_; }
    int readyCount() const;
    const std::optional<Date>& processingStartedAt() const;
    const Stages& processingStages() const;
    const Diagnostics& recoveryDiagnostics() const;
    const std::optional<QString>& selectedCallID() const { return selectedCallID_; }
    void setSelectedCallID(const std::optional<QString>& id);
    const QSet<QString>& locallyQueued() const { return locallyQueued_; }
    const QSet<QString>& unfinalized() const;
    const std::optional<QString>& configError() const;
    const ReadingConfig& readingConfig() const;
    const std::optional<QString>& importFailure() const { return importFailure_; }
    void setImportFailure(const std::optional<QString>& failure);
    bool textEntryHasFocus() const;
    const std::optional<AppWindow>& pendingWindow() const { return pendingWindow_; }
    bool configurationValidated() const;
    bool isDetecting() const;

    // --- what the model owns that the views bind to ---
    CallStore& store();
    ProcessingCoordinator& processing();
    LevelMonitor& levelMonitor();
    LevelMonitor& checkMonitor();
    // The same monitors for a MeterLease, which holds on to its monitor.
    std::shared_ptr<LevelMonitor> levelMonitorHandle() const;
    std::shared_ptr<LevelMonitor> checkMonitorHandle() const;
    SystemAudioProof& systemAudioProof();
    AppPreferences& preferences();
    // The shortcut a press can reach now; absent before start-up registers it (and in QA mode).
    const HotKey* hotKey() const;

signals:
    void recordingChanged();
    void callsInProgressChanged();
    void watchedAppsChanged();
    void processingCountChanged();
    void readyCountChanged();
    void processingStagesChanged();
    void recoveryDiagnosticsChanged();
    void recordingHealthChanged();
    void pillRowChanged();
    void consentRowChanged();
    void selectedCallIDChanged();
    void autoStopRemainingChanged();
    void locallyQueuedChanged();
    void unfinalizedChanged();
    void savedMomentChanged();
    void configErrorChanged();
    void readingConfigChanged();
    void importFailureChanged();
    void textEntryHasFocusChanged();
    void windowRequestsChanged();

private:
    friend class AppModelTestProbe;

    void connectParts();
    void installProcessingRoad();
    // The built-in roads.
    bool captureIsAllowed(const std::optional<WatchedApp>& app, const QString& entry);
    void offerNotes(const WatchedApp& app, double timeout, bool compact);

    std::unique_ptr<ModelParts> parts_;

    // Published here; the rest lives in the parts.
    int processingCount_ = 0;
    std::optional<QString> selectedCallID_;
    QSet<QString> locallyQueued_;
    std::optional<QString> importFailure_;
    // The Calls window's request queue and text-entry focus.
    std::unique_ptr<WindowRequests> windowRequests_;

    std::optional<AppWindow> pendingWindow_;
    std::map<AppWindow, std::function<void()>> windowOpeners_;
    bool started_ = false;
};

} // namespace corvane
