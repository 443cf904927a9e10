#include "AppModel/RecordingSupervisor.h"

#include "AppModel/DetectionLoop.h"
#include "AppModel/HealthRules.h"
#include "AppModel/ModelParts.h"
#include "AppModel/RecordingSession.h"
#include "Audio/AudioQAHooks.h"
#include "Audio/CaptureController.h"
#include "Audio/LevelMonitor.h"
#include "Support/App/AppPreferences.h"
#include "Support/App/SystemAudioProof.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Log.h"
#include "Support/QA/QAHooks.h"

#include <cmath>
#include <limits>

namespace corvane {

double RecordingSupervisor::secondsBeforeAskingToVerifyCallAudio() {
    static const double value = QAHooks::verifyCallAudioAfter().value_or(30.0);
    return value;
}

double RecordingSupervisor::longestRecording() {
    static const double value = QAHooks::recordingLimit().value_or(14400.0);
    return value;
}

RecordingSupervisor::RecordingSupervisor(ModelParts& parts) : parts_(parts), lastActivityAt_(parts.now()) {}

void RecordingSupervisor::setHealth(RecordingHealth health) {
    health_ = std::move(health);
    emit healthChanged();
}

void RecordingSupervisor::setAutoStopRemaining(std::optional<int> remaining) {
    autoStopRemaining_ = remaining;
    emit autoStopRemainingChanged();
}

void RecordingSupervisor::beginRecording() {
    setHealth({});
    lastActivityAt_ = parts_.now();
}

void RecordingSupervisor::endRecording() {
    setAutoStopRemaining(std::nullopt);
    setHealth({});
}

MicrophoneAuthorization RecordingSupervisor::microphoneAuthorization() const {
    return QAHooks::forcedMicrophoneAuthorization().value_or(MicrophoneAuthorization::authorized);
}

void RecordingSupervisor::keepRecordingThroughSilence() {
    lastActivityAt_ = parts_.now();
    setAutoStopRemaining(std::nullopt);
    refreshPillRow();
}

void RecordingSupervisor::supervise() {
    RecordingSession& session = *parts_.session;
    const auto& recording = session.recording();
    if (!recording || !recording->callID)
        return;
    const auto sample = parts_.capture->sample();
    if (!sample || sample->callID != *recording->callID)
        return;

    SystemAudioProof& proof = *parts_.proof;
    const auto& system = sample->system;
    if (system && !system->error && system->lastBufferAt && std::isfinite(system->peak) && system->peak > 0 &&
        !proof.hasHistoricalCapture()) {
        proof.recordSuccessfulCapture(parts_.now());
        Log::info(QStringLiteral("call audio verified by a captured buffer"));
    }

    const auto& app = session.recordingApp();
    const AppAudioActivity* activity = app ? parts_.detection->activityOf(*app) : nullptr;
    const bool muted = activity && parts_.detection->detector().isInCall(*app) && activity->isPlayingOutput &&
                       !activity->isCapturingInput;
    const RecordingHealth health =
        HealthRules::resolve(*sample, microphoneAuthorization(), proof.hasHistoricalCapture(), muted,
                             secondsBeforeAskingToVerifyCallAudio());
    if (health != health_) {
        for (const auto& line : HealthRules::changeLines(health_, health))
            Log::info(line);
        for (const auto& announcement : HealthRules::announcements(health_, health, recording->sourceName))
            parts_.services.announcer->post(announcement);
        setHealth(health);
    }
    parts_.levels->supervise(health_);

    const std::int64_t hostNow = parts_.services.clock->hostTimeNanos();
    std::optional<double> youngest;
    for (const auto* lane : {&sample->microphone, &sample->system}) {
        if (!*lane || !(*lane)->lastAudioAt)
            continue;
        const double age =
            *(*lane)->lastAudioAt < hostNow ? double(hostNow - *(*lane)->lastAudioAt) / 1e9 : 0.0;
        youngest = youngest ? std::min(*youngest, age) : age;
    }
    if (youngest)
        lastActivityAt_ = std::max(lastActivityAt_, addingSeconds(parts_.now(), -*youngest));

    superviseSilence(session.recordingApp());
    refreshPillRow();

    if (session.recording() && sample->elapsed > longestRecording())
        session.stopAtLimit(NoticeEvent::recordingStoppedAtLimit(4), true);
}

void RecordingSupervisor::superviseSilence(const std::optional<WatchedApp>& app) {
    const double minutes = parts_.preferences.manualSilenceMinutes();
    // A value that is no finite positive number turns the silence stop off, as 0 does.
    if (app || !std::isfinite(minutes) || minutes <= 0) {
        if (autoStopRemaining_)
            setAutoStopRemaining(std::nullopt);
        return;
    }
    const double exact = std::ceil(minutes * 60.0 - secondsBetween(lastActivityAt_, parts_.now()));
    if (!std::isfinite(exact) || exact > double(std::numeric_limits<int>::max())) {
        if (autoStopRemaining_)
            setAutoStopRemaining(std::nullopt);
        return;
    }
    const int remaining = exact < double(std::numeric_limits<int>::min()) ? 0 : int(exact);
    setAutoStopRemaining(remaining <= 60 ? std::optional(std::max(remaining, 0)) : std::nullopt);
    if (remaining > 0)
        return;
    parts_.session->stopAtLimit(NoticeEvent::recordingStoppedAfterSilence(int(std::round(minutes))), false);
}

std::optional<PillRow> RecordingSupervisor::pillRowFor(const RecordingHealth& health,
                                                       std::optional<int> autoStopRemaining,
                                                       std::optional<ConsentRow> consent) {
    if (!health.you.isNone())
        return PillRow::attentionRow(Lane::you, health.you);
    if (!health.call.isNone())
        return PillRow::attentionRow(Lane::call, health.call);
    if (health.callUnverified)
        return PillRow::verification();
    if (autoStopRemaining)
        return PillRow::countdown(*autoStopRemaining);
    if (consent)
        return PillRow::consentRow(*consent);
    return std::nullopt;
}

void RecordingSupervisor::refreshPillRow() {
    const auto row = pillRowFor(health_, autoStopRemaining_, parts_.session->consentRow());
    if (row == pillRow_)
        return;
    pillRow_ = row;
    emit pillRowChanged();
}

} // namespace corvane
