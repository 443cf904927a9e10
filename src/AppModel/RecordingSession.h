#pragma once

#include "AppModel/PillRow.h"
#include "AppModel/RecordingState.h"
#include "AppModel/SavedMoment.h"
#include "Audio/CaptureController.h"
#include "Support/Config/CorvaneConfig.h"
#include "Support/Foundation/Date.h"
#include "Support/Notices/NoticeEvent.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace corvane {

class HuddleRoster;
class Timer;
struct ModelParts;

// One recording from the accepted start to its saved moment: the start with its refusals, the
// stop, the finish that queues the call for processing or keeps it for a later finalization, the
// saved moment, the consent reminder and the next segment after the 4-hour limit.
class RecordingSession : public QObject {
    Q_OBJECT

public:
    static constexpr double minimumFreeBytes = 500'000'000;
    static constexpr double finalizationRetryInterval = 15.0;
    static constexpr double consentRowSeconds = 5.0;
    static constexpr double finalizingAtLeast = 0.15;
    // 2 s, CORVANE_TEST_SAVED_SECONDS; fixed once first read.
    static double savedHoldSeconds();

    explicit RecordingSession(ModelParts& parts);
    ~RecordingSession() override;

    void start(const std::optional<WatchedApp>& app, const QString& manualSourceName, const QString& entry);
    void stop(const QString& reason);
    // A limit stops the recording and tells why once it has finished; a continued segment is
    // offered again while its app is still in the call.
    void stopAtLimit(NoticeEvent notice, bool continueSegment);
    void endPresentation();
    void finish(const std::optional<RecordingStop>& stop);
    void confirmSaved(const QString& callID);
    void revealSaved(const QString& callID);
    void noteWaitingForSetup(const QString& callID);
    void scheduleConsentRowEnd(double seconds);
    void continueSegmentIfStillInCall();
    void retryFinalizationWhenPossible(bool force);
    bool hasRoomToRecord() const;
    void copyRecordingNotice();

    // Sleep: the recording stops within the wait, a late finish still completes it.
    void stopBeforeSleep(double seconds);
    // Quitting: no pending start completes.
    void abandonStarts();
    void dropTimersAndRoster();
    // The model's end: the huddle roster stops first.
    void stopRoster();

    // The app whose call prompt was accepted while an audio check was finishing.
    void forgetPendingApp(const QString& bundlePrefix);
    void setPendingApp(const std::optional<WatchedApp>& app) { pendingApp_ = app; }
    const std::optional<WatchedApp>& pendingApp() const { return pendingApp_; }

    const std::optional<RecordingState>& recording() const { return recording_; }
    const std::optional<WatchedApp>& recordingApp() const { return recordingApp_; }
    const std::optional<SavedMoment>& savedMoment() const { return savedMoment_; }
    const std::optional<ConsentRow>& consentRow() const { return consentRow_; }
    const QSet<QString>& unfinalized() const { return unfinalized_; }

signals:
    void recordingChanged();
    void savedMomentChanged();
    void consentRowChanged();
    void unfinalizedChanged();

private:
    void startCapture(const CallSource& source, const std::optional<WatchedApp>& app);
    void takeStart(const QUuid& attempt, const QString& sourceName, const std::optional<WatchedApp>& app,
                   const CaptureController::StartResult& result);
    void clearSavedMoment();
    void setRecording(std::optional<RecordingState> recording);
    void setSavedMoment(std::optional<SavedMoment> moment);
    void setConsentRow(std::optional<ConsentRow> row);

    ModelParts& parts_;
    std::optional<RecordingState> recording_;
    std::optional<SavedMoment> savedMoment_;
    std::optional<ConsentRow> consentRow_;
    QSet<QString> unfinalized_;
    std::optional<WatchedApp> recordingApp_;
    std::optional<WatchedApp> pendingApp_;
    std::optional<WatchedApp> segmentToContinue_;
    std::optional<QUuid> attempt_;
    std::optional<NoticeEvent> stopNotice_;
    Date lastFinalizationRetry_{};
    std::unique_ptr<Timer> consentTimer_;
    std::unique_ptr<Timer> savedTimer_;
    std::unique_ptr<Timer> revealTimer_;
    std::shared_ptr<HuddleRoster> huddleRoster_;
};

} // namespace corvane
