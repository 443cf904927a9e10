#include "Support/SleepWakeQuit.h"

#include "Support/Log.h"

#include <QPointer>

namespace corvane {

SleepWakeQuit::SleepWakeQuit(Host host, QObject* parent) : QObject(parent), host_(std::move(host)) {}

void SleepWakeQuit::prepareForSleep() {
    if (detectionSuspended_)
        return;
    detectionSuspended_ = true;
    Log::info("the Mac is going to sleep, detection is suspended until it wakes");
    call(host_.cancelAudioCheck);
    call(host_.dismissPrompts);
    call(host_.withdrawAllCallDetected);
    call(host_.clearPendingRecording);
    if (!host_.isRecording || !host_.isRecording())
        return;
    call(host_.endRecordingPresentation);
    QPointer<SleepWakeQuit> self(this);
    const SynchronousStop stopped = host_.stopSynchronously(QStringLiteral("sleep"), stopTimeoutSeconds,
                                                            [self](std::optional<RecordingStop> late) {
                                                                if (!self)
                                                                    return;
                                                                call(self->host_.releaseSleep);
                                                                if (self->host_.finish)
                                                                    self->host_.finish(late);
                                                            });
    if (stopped.timedOut) {
        Log::error("the recording did not stop before sleep, it stays recoverable");
        return;
    }
    call(host_.releaseSleep);
    if (host_.finish)
        host_.finish(stopped.stop);
}

void SleepWakeQuit::resumeAfterWake() {
    if (!detectionSuspended_)
        return;
    Log::info("the Mac woke, starting a new detection cycle");
    call(host_.resetDetection);
    detectionSuspended_ = false;
    call(host_.evaluate);
}

void SleepWakeQuit::prepareToQuit() {
    if (isTerminating_)
        return;
    isTerminating_ = true;
    call(host_.clearPendingRecording);
    call(host_.clearRecordingAttempt);
    call(host_.cancelAudioCheck);
    call(host_.withdrawAllCallDetected);
    call(host_.stopTimers);
    if (host_.stopHuddleRoster)
        host_.stopHuddleRoster(huddleRosterSeconds);
    if (host_.stopSynchronously) {
        // No late handling and no processing: the application is about to exit, and the next
        // launch's recovery settles whatever is left.
        const SynchronousStop stopped =
            host_.stopSynchronously(QStringLiteral("stop"), stopTimeoutSeconds, {});
        if (stopped.timedOut) {
            Log::error("the recording did not stop within " + QString::number(int(stopTimeoutSeconds)) +
                       " seconds of quitting, it stays recoverable");
        } else if (stopped.stop && stopped.stop->finalizationError) {
            Log::info(stopped.stop->callID + " was not finalized before quitting, it stays recoverable");
        } else if (stopped.stop) {
            Log::info("stopped " + stopped.stop->callID + " before quitting");
        }
    }
    call(host_.releaseSleep);
    if (host_.terminateChildren) {
        if (const int running = host_.terminateChildren(childrenSeconds); running > 0)
            Log::info(QString::number(running) +
                      " background tasks were still stopping when Corvane quit, their progress is saved");
    }
}

} // namespace corvane
