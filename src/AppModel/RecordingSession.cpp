#include "AppModel/RecordingSession.h"

#include "AppModel.h"
#include "AppModel/ConfigReloader.h"
#include "AppModel/DetectionLoop.h"
#include "AppModel/ModelParts.h"
#include "AppModel/RecordingSupervisor.h"
#include "AppModel/SleepWakeQuit.h"
#include "Audio/LevelMonitor.h"
#include "Audio/SystemAudioProbe.h"
#include "Huddle/HuddleRoster.h"
#include "Huddle/SlackHuddleLogFollower.h"
#include "Platform/SleepMonitor.h"
#include "Store/CallStore.h"
#include "Support/Desktop/Pasteboard.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/QA/QAHooks.h"
#include "Support/Setup/SetupService.h"

#include <QPointer>
#include <QStorageInfo>

namespace corvane {

double RecordingSession::savedHoldSeconds() {
    static const double value = QAHooks::savedHoldSeconds().value_or(2.0);
    return value;
}

RecordingSession::RecordingSession(ModelParts& parts) : parts_(parts) {}

RecordingSession::~RecordingSession() = default;

void RecordingSession::setRecording(std::optional<RecordingState> recording) {
    recording_ = std::move(recording);
    emit recordingChanged();
}

void RecordingSession::setSavedMoment(std::optional<SavedMoment> moment) {
    savedMoment_ = std::move(moment);
    emit savedMomentChanged();
}

void RecordingSession::setConsentRow(std::optional<ConsentRow> row) {
    consentRow_ = row;
    emit consentRowChanged();
}

bool RecordingSession::hasRoomToRecord() const {
    std::optional<qint64> free;
    if (parts_.services.freeBytes) {
        free = parts_.services.freeBytes();
    } else {
        const QStorageInfo volume(CorvanePaths::home());
        if (volume.isValid() && volume.isReady())
            free = volume.bytesAvailable();
    }
    return !free || double(*free) > minimumFreeBytes;
}

void RecordingSession::forgetPendingApp(const QString& bundlePrefix) {
    if (pendingApp_ && pendingApp_->bundlePrefix == bundlePrefix)
        pendingApp_.reset();
}

void RecordingSession::start(const std::optional<WatchedApp>& app, const QString& manualSourceName,
                             const QString& entry) {
    if (recording_ || parts_.lifecycle->isTerminating() || parts_.lifecycle->detectionSuspended())
        return;
    if (!parts_.services.captureIsAllowed(app, entry))
        return;
    if (parts_.probe) {
        pendingApp_ = app;
        parts_.probe->cancel(AudioCheckCancellation::interrupted);
        if (app) {
            parts_.services.notices->dismissPrompt(app->name);
            parts_.postNotice(NoticeEvent::finishingAudioCheck());
        } else {
            parts_.postNotice(NoticeEvent::audioCheckStopping());
        }
        return;
    }
    if (!hasRoomToRecord()) {
        Log::error(
            QStringLiteral("not recording %1: less free space than a recording needs in %2")
                .arg(Log::value(app ? app->name : manualSourceName), Log::value(CorvanePaths::home())));
        parts_.postNotice(NoticeEvent::notEnoughSpace(), std::nullopt, parts_.openCallsAction());
        return;
    }
    const AppAudioActivity* activity = nullptr;
    if (app) {
        activity = parts_.detection->activityOf(*app);
        if (!activity || activity->processObjects.empty())
            return;
    }
    attempt_ = QUuid::createUuid();
    CallSource source;
    source.name = app ? app->name : manualSourceName;
    if (app)
        source.bundleID = app->bundlePrefix;
    if (activity) {
        source.processObjects = activity->processObjects;
        if (!activity->inputDevices.empty())
            source.preferredInputDevice = activity->inputDevices.front();
    }

    recordingApp_ = app;
    savedTimer_.reset();
    setSavedMoment(std::nullopt);
    parts_.supervisor->beginRecording();
    parts_.services.notices->dismissPrompt(std::nullopt);
    parts_.services.notifier->withdrawAllCallDetected();

    setRecording(RecordingState{std::nullopt, source.name,
                                app ? std::optional(app->bundlePrefix) : std::nullopt, std::nullopt,
                                parts_.now()});
    parts_.levels->reset();
    setConsentRow(ConsentRow::offered);
    parts_.supervisor->refreshPillRow();
    scheduleConsentRowEnd(consentRowSeconds);
    parts_.services.pill->show(parts_.model);
    startCapture(source, app);
}

void RecordingSession::startCapture(const CallSource& source, const std::optional<WatchedApp>& app) {
    // Held until the stop has finished, so that a stop at sleep completes before the machine sleeps.
    parts_.sleep->holdSleep();
    QPointer<RecordingSession> self(this);
    const QUuid attempt = *attempt_;
    const QString sourceName = source.name;
    parts_.capture->start(source, [self, attempt, sourceName, app](CaptureController::StartResult result) {
        if (self)
            self->takeStart(attempt, sourceName, app, result);
    });
}

void RecordingSession::takeStart(const QUuid& attempt, const QString& sourceName,
                                 const std::optional<WatchedApp>& app,
                                 const CaptureController::StartResult& result) {
    if (attempt_ != attempt)
        return;
    if (result) {
        const auto& recorder = *result;
        if (!recording_) {
            parts_.store->reload();
            return;
        }
        setRecording(RecordingState{recorder->callID(), sourceName,
                                    app ? std::optional(app->bundlePrefix) : std::nullopt,
                                    recorder->inputDeviceName(), recorder->startedAt()});
        if (SlackHuddle::signalsAreEnabled() && app &&
            app->bundlePrefix == QLatin1String(DetectionLoop::slackBundlePrefix)) {
            huddleRoster_ = parts_.services.startHuddleRoster
                                ? parts_.services.startHuddleRoster(recorder->directory())
                                : HuddleRoster::start(recorder->directory());
        }
        parts_.supervisor->supervise();
        parts_.store->reload();
        return;
    }
    attempt_.reset();
    parts_.sleep->releaseSleep();
    const QString explanation = description(result.error());
    Log::error(QStringLiteral("recording could not start: ") + Log::value(explanation));
    endPresentation();
    parts_.services.pill->hide();
    if (!isCancellation(result.error()))
        parts_.postNotice(NoticeEvent::recordingFailed(explanation), std::nullopt, parts_.openCallsAction());
}

void RecordingSession::stop(const QString& reason) {
    pendingApp_.reset();
    if (!recording_)
        return;
    if (recording_->callID) {
        savedTimer_.reset();
        setSavedMoment(std::nullopt);
        const Date now = parts_.now();
        setSavedMoment(SavedMoment{*recording_->callID, recording_->sourceName, !recording_->appID,
                                   recording_->inputDevice, secondsBetween(recording_->startedAt, now), now,
                                   SavedMoment::Outcome::finalizing});
    } else {
        parts_.services.pill->hide();
    }
    endPresentation();
    QPointer<RecordingSession> self(this);
    parts_.capture->stop(reason, [self](std::optional<RecordingStop> stop) {
        if (self)
            self->finish(stop);
    });
}

void RecordingSession::stopAtLimit(NoticeEvent notice, bool continueSegment) {
    stopNotice_ = std::move(notice);
    if (continueSegment)
        segmentToContinue_ = recordingApp_;
    stop(QStringLiteral("limit"));
}

void RecordingSession::stopRoster() {
    if (huddleRoster_) {
        huddleRoster_->stop();
        huddleRoster_.reset();
    }
}

void RecordingSession::endPresentation() {
    stopRoster();
    attempt_.reset();
    setRecording(std::nullopt);
    recordingApp_.reset();
    parts_.supervisor->endRecording();
    consentTimer_.reset();
    setConsentRow(std::nullopt);
    parts_.supervisor->refreshPillRow();
    parts_.levels->supervise(parts_.supervisor->health());
    parts_.levels->collapse();
}

void RecordingSession::clearSavedMoment() {
    savedTimer_.reset();
    setSavedMoment(std::nullopt);
    parts_.services.pill->hide();
}

void RecordingSession::finish(const std::optional<RecordingStop>& stop) {
    // The stop has finished; a next segment holds sleep back again.
    parts_.sleep->releaseSleep();
    const auto notice = std::exchange(stopNotice_, std::nullopt);
    if (!stop) {
        clearSavedMoment();
        parts_.model.recover();
    } else if (stop->finalizationError) {
        unfinalized_.insert(stop->callID);
        emit unfinalizedChanged();
        clearSavedMoment();
        parts_.postNotice(NoticeEvent::recordingNotFinalized(stop->finalizationError->description()),
                          stop->callID);
    } else {
        if (savedMoment_ && savedMoment_->callID == stop->callID)
            confirmSaved(stop->callID);
        else
            parts_.services.pill->hide();
        if (notice)
            parts_.postNotice(*notice, stop->callID);
        parts_.services.process(stop->callID, ProcessingIntent::resume, true);
        continueSegmentIfStillInCall();
    }
    parts_.store->reload();
}

void RecordingSession::confirmSaved(const QString& callID) {
    if (!savedMoment_ || savedMoment_->callID != callID)
        return;
    const double wait =
        std::max(0.0, finalizingAtLeast - secondsBetween(savedMoment_->stoppedAt, parts_.now()));
    if (wait <= 0) {
        revealSaved(callID);
        return;
    }
    QPointer<RecordingSession> self(this);
    revealTimer_ = parts_.services.timers->once(wait, [self, callID] {
        MainThread::post(self.data(), [self, callID] {
            if (self)
                self->revealSaved(callID);
        });
    });
}

void RecordingSession::revealSaved(const QString& callID) {
    if (!savedMoment_ || savedMoment_->callID != callID ||
        savedMoment_->outcome != SavedMoment::Outcome::finalizing)
        return;
    const bool missing = parts_.services.prerequisitesAreMissing
                             ? parts_.services.prerequisitesAreMissing()
                             : SetupService::shared().prerequisitesAreMissing();
    SavedMoment moment = *savedMoment_;
    moment.outcome = missing ? SavedMoment::Outcome::waitingForSetup : SavedMoment::Outcome::writingNotes;
    setSavedMoment(moment);
    parts_.services.pill->stopped(savedHoldSeconds());
    QPointer<RecordingSession> self(this);
    savedTimer_ = parts_.services.timers->once(savedHoldSeconds() + 0.2, [self, callID] {
        MainThread::post(self.data(), [self, callID] {
            if (self && self->savedMoment_ && self->savedMoment_->callID == callID)
                self->setSavedMoment(std::nullopt);
        });
    });
}

void RecordingSession::noteWaitingForSetup(const QString& callID) {
    if (!savedMoment_ || savedMoment_->callID != callID ||
        savedMoment_->outcome == SavedMoment::Outcome::finalizing)
        return;
    SavedMoment moment = *savedMoment_;
    moment.outcome = SavedMoment::Outcome::waitingForSetup;
    setSavedMoment(moment);
}

void RecordingSession::scheduleConsentRowEnd(double seconds) {
    QPointer<RecordingSession> self(this);
    consentTimer_ = parts_.services.timers->once(seconds, [self] {
        MainThread::post(self.data(), [self] {
            if (!self)
                return;
            self->setConsentRow(std::nullopt);
            self->parts_.supervisor->refreshPillRow();
        });
    });
}

void RecordingSession::continueSegmentIfStillInCall() {
    const auto app = std::exchange(segmentToContinue_, std::nullopt);
    if (!app)
        return;
    // The gate is read quietly here: a closed gate ends the offer without a notice.
    if (parts_.lifecycle->isTerminating() || recording_ || parts_.model.captureGate() != CaptureGate::open ||
        !parts_.detection->detector().isInCall(*app))
        return;
    Log::info(Log::value(app->name) +
              QStringLiteral(" is still in a call after the 4 hour limit, offering a new segment"));
    if (app->autoRecord)
        start(app, QStringLiteral("Manual"), QStringLiteral("the recording limit"));
    else
        parts_.services.offerNotes(*app, parts_.config->detection().promptTimeoutSeconds, true);
}

void RecordingSession::retryFinalizationWhenPossible(bool force) {
    if (unfinalized_.isEmpty())
        return;
    if (!force && (secondsBetween(lastFinalizationRetry_, parts_.now()) <= finalizationRetryInterval ||
                   !hasRoomToRecord()))
        return;
    lastFinalizationRetry_ = parts_.now();
    QPointer<RecordingSession> self(this);
    parts_.capture->retryFinalization([self](std::vector<RecordingStop> stops) {
        if (!self)
            return;
        bool changed = false;
        for (const auto& stop : stops) {
            if (stop.finalizationError)
                continue;
            changed = self->unfinalized_.remove(stop.callID) || changed;
            self->parts_.services.process(stop.callID, ProcessingIntent::resume, true);
        }
        if (changed)
            emit self->unfinalizedChanged();
        self->parts_.store->reload();
    });
}

void RecordingSession::copyRecordingNotice() {
    Pasteboard::copy(L10n::text("I'm taking notes with Corvane on my Mac; this call is being transcribed."),
                     QStringLiteral("the recording notice"));
    // Copying again while the row says copied keeps its one end.
    if (consentRow_ != ConsentRow::offered)
        return;
    setConsentRow(ConsentRow::copied);
    parts_.supervisor->refreshPillRow();
    scheduleConsentRowEnd(1.0);
}

void RecordingSession::stopBeforeSleep(double seconds) {
    pendingApp_.reset();
    if (!recording_)
        return;
    endPresentation();
    parts_.services.pill->hide();
    QPointer<RecordingSession> self(this);
    const auto stop = parts_.capture->stopSynchronously(QStringLiteral("sleep"), seconds,
                                                        [self](std::optional<RecordingStop> late) {
                                                            if (self)
                                                                self->finish(late);
                                                        });
    if (stop.timedOut) {
        Log::error(QStringLiteral("the recording did not stop before sleep, it stays recoverable"));
        return;
    }
    finish(stop.stop);
}

void RecordingSession::abandonStarts() {
    pendingApp_.reset();
    attempt_.reset();
}

void RecordingSession::dropTimersAndRoster() {
    consentTimer_.reset();
    savedTimer_.reset();
    revealTimer_.reset();
    if (huddleRoster_) {
        huddleRoster_->stopAndWait(0.5);
        huddleRoster_.reset();
    }
}

} // namespace corvane
