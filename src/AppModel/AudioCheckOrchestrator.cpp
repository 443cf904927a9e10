#include "AppModel/AudioCheckOrchestrator.h"

#include "AppModel.h"
#include "AppModel/ConfigReloader.h"
#include "AppModel/DetectionLoop.h"
#include "AppModel/ModelParts.h"
#include "AppModel/RecordingSession.h"
#include "AppModel/SleepWakeQuit.h"
#include "Audio/AudioCheckSamples.h"
#include "Audio/AudioQAHooks.h"
#include "Audio/LevelMonitor.h"
#include "Audio/SystemAudioProbe.h"
#include "Platform/TonePlayer.h"
#include "Support/App/SystemAudioProof.h"
#include "Support/Foundation/Log.h"

#include <QPointer>

namespace corvane {

AudioCheckOrchestrator::AudioCheckOrchestrator(ModelParts& parts) : parts_(parts) {}

AudioCheckOrchestrator::~AudioCheckOrchestrator() = default;

void AudioCheckOrchestrator::run(bool includesMicrophone, bool endsWhenTheCallLaneHears,
                                 std::function<void(const AudioCheckOutcome&)> completion) {
    if (parts_.session->recording() || !parts_.detection->callsInProgress().isEmpty()) {
        completion(AudioCheckOutcome::cancelledByCall());
        return;
    }
    if (parts_.probe || parts_.lifecycle->isTerminating()) {
        completion(AudioCheckOutcome::interrupted());
        return;
    }
    const AppModelServices& services = parts_.services;
    TonePlayer* tones = services.tones;
    if (!tones) {
        if (!ownTones_)
            ownTones_ = TonePlayer::matching(*services.audio, *services.clock);
        tones = ownTones_.get();
    }
    const auto fixture =
        services.audioCheckFixture ? services.audioCheckFixture() : QAHooks::audioCheckFixture();
    auto probe =
        std::make_shared<SystemAudioProbe>(includesMicrophone, endsWhenTheCallLaneHears, fixture,
                                           *services.audio, *tones, *services.clock, *services.timers);
    parts_.probe = probe;
    parts_.checkLevels->reset();
    parts_.checkSamples->set(probe);
    // The model, not this part, stands for the check's owner: both go together.
    QPointer<AppModel> owner(&parts_.model);
    AudioCheckOrchestrator* self = this;
    const SystemAudioProbe* running = probe.get();
    probe->run([owner, self, running, completion = std::move(completion)](const AudioCheckOutcome& outcome) {
        if (owner)
            self->takeReport(running, outcome, completion);
    });
}

void AudioCheckOrchestrator::takeReport(const SystemAudioProbe* probe, const AudioCheckOutcome& outcome,
                                        const std::function<void(const AudioCheckOutcome&)>& completion) {
    // A report of a check that was replaced or let go.
    if (!parts_.probe || parts_.probe.get() != probe)
        return;
    parts_.probe.reset();
    parts_.checkSamples->clear();
    parts_.checkLevels->collapse();
    SystemAudioProof& proof = *parts_.proof;
    if (outcome.kind() == AudioCheckOutcome::Kind::completed && outcome.result().callHeard &&
        !proof.hasHistoricalCapture()) {
        proof.recordSuccessfulCapture(parts_.now());
        Log::info(QStringLiteral("call audio verified by a captured buffer"));
    }
    completion(outcome);
    resumeRecordingAfterProbe();
}

void AudioCheckOrchestrator::resumeRecordingAfterProbe() {
    RecordingSession& session = *parts_.session;
    const auto pending = session.pendingApp();
    session.setPendingApp(std::nullopt);
    if (parts_.lifecycle->isTerminating() || session.recording() ||
        parts_.model.captureGate() != CaptureGate::open || !pending)
        return;
    for (const auto& app : parts_.config->detection().watchedApps) {
        if (!app.enabled || app.bundlePrefix != pending->bundlePrefix)
            continue;
        if (parts_.detection->detector().isInCall(app))
            parts_.model.startRecording(app, QStringLiteral("Manual"),
                                        QStringLiteral("the end of the audio check"));
        return;
    }
}

void AudioCheckOrchestrator::cancel() {
    if (parts_.probe)
        parts_.probe->cancel(AudioCheckCancellation::interrupted);
}

} // namespace corvane
