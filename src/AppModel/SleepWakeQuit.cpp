#include "AppModel/SleepWakeQuit.h"

#include "AppModel/DetectionLoop.h"
#include "AppModel/ModelParts.h"
#include "AppModel/RecordingSession.h"
#include "Audio/CaptureController.h"
#include "Audio/SystemAudioProbe.h"
#include "Pipeline/ProcessingCoordinator.h"
#include "Platform/SleepMonitor.h"
#include "Support/Desktop/OwnedChildren.h"
#include "Support/Foundation/Log.h"

namespace corvane {

SleepWakeQuit::SleepWakeQuit(ModelParts& parts) : parts_(parts) {}

void SleepWakeQuit::prepareForSleep() {
    if (detectionSuspended_)
        return;
    detectionSuspended_ = true;
    Log::info(QStringLiteral("the computer is going to sleep, detection is suspended until it wakes"));
    if (parts_.probe)
        parts_.probe->cancel(AudioCheckCancellation::interrupted);
    parts_.services.notices->dismissPrompt(std::nullopt);
    parts_.services.notifier->withdrawAllCallDetected();
    parts_.session->stopBeforeSleep(stopBeforeSleepSeconds);
}

void SleepWakeQuit::resumeAfterWake() {
    if (!detectionSuspended_)
        return;
    Log::info(QStringLiteral("the computer woke, starting a new detection cycle"));
    parts_.detection->restart();
    detectionSuspended_ = false;
    parts_.detection->evaluate();
}

void SleepWakeQuit::prepareToQuit() {
    if (isTerminating_)
        return;
    isTerminating_ = true;
    // Before the children are stopped, so that their interrupted runs are not announced.
    parts_.processing->setTerminating();
    parts_.session->abandonStarts();
    if (parts_.probe)
        parts_.probe->cancel(AudioCheckCancellation::interrupted);
    parts_.services.notifier->withdrawAllCallDetected();
    parts_.session->dropTimersAndRoster();
    parts_.detection->stopTicking();
    const auto stop = parts_.capture->stopSynchronously(QStringLiteral("stop"), stopBeforeSleepSeconds);
    parts_.captureIsStuck = stop.timedOut;
    if (stop.timedOut)
        Log::error(
            QStringLiteral("the recording did not stop within 3 seconds of quitting, it stays recoverable"));
    else if (stop.stop && stop.stop->finalizationError)
        Log::info(Log::value(stop.stop->callID) +
                  QStringLiteral(" was not finalized before quitting, it stays recoverable"));
    else if (stop.stop)
        Log::info(QStringLiteral("stopped ") + Log::value(stop.stop->callID) +
                  QStringLiteral(" before quitting"));
    parts_.sleep->releaseSleep();
    OwnedChildren* children =
        parts_.services.pipeline.children ? parts_.services.pipeline.children : &OwnedChildren::shared();
    if (const int running = children->terminateAll(1.0); running > 0)
        Log::info(QString::number(running) +
                  QStringLiteral(
                      " background tasks were still stopping when Corvane quit, their progress is saved"));
}

} // namespace corvane
