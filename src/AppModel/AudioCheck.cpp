// The audio check as the application model runs it: a real call always wins over the check.
#include "AppModel.h"

#include "Audio/AudioQAHooks.h"
#include "Platform/TonePlayer.h"
#include "Support/Log.h"

#include <QPointer>

namespace corvane {

void AppModel::runAudioCheck(bool includesMicrophone, bool endsWhenTheCallLaneHears,
                             std::function<void(const AudioCheckOutcome&)> completion) {
    if (recording_ || !callsInProgress_.isEmpty()) {
        completion(AudioCheckOutcome::cancelledByCall());
        return;
    }
    if (probe_ || isTerminating_) {
        completion(AudioCheckOutcome::interrupted());
        return;
    }
    TonePlayer* tones = services_.tones;
    if (!tones) {
        if (!ownTones_)
            ownTones_ = TonePlayer::matching(*services_.audio, *services_.clock);
        tones = ownTones_.get();
    }
    const auto fixture =
        services_.audioCheckFixture ? services_.audioCheckFixture() : QAHooks::audioCheckFixture();
    auto probe =
        std::make_shared<SystemAudioProbe>(includesMicrophone, endsWhenTheCallLaneHears, fixture,
                                           *services_.audio, *tones, *services_.clock, *services_.timers);
    probe_ = probe;
    checkMonitor_->reset();
    checkSamples_->set(probe);
    QPointer<AppModel> self(this);
    const SystemAudioProbe* running = probe.get();
    probe->run([self, running, completion = std::move(completion)](const AudioCheckOutcome& outcome) {
        if (self)
            self->takeAudioCheckReport(running, outcome, completion);
    });
}

void AppModel::takeAudioCheckReport(const SystemAudioProbe* probe, const AudioCheckOutcome& outcome,
                                    const std::function<void(const AudioCheckOutcome&)>& completion) {
    // A report of a check that was replaced or let go.
    if (!probe_ || probe_.get() != probe)
        return;
    probe_.reset();
    checkSamples_->clear();
    checkMonitor_->collapse();
    if (outcome.kind() == AudioCheckOutcome::Kind::completed && outcome.result().callHeard &&
        !systemAudioProof_->hasHistoricalCapture()) {
        systemAudioProof_->recordSuccessfulCapture(now());
        Log::info(QStringLiteral("call audio verified by a captured buffer"));
    }
    completion(outcome);
    resumeRecordingAfterProbe();
}

void AppModel::resumeRecordingAfterProbe() {
    const auto pending = std::exchange(pendingRecordingApp_, std::nullopt);
    if (isTerminating_ || recording_ || captureGate() != CaptureGate::open || !pending)
        return;
    for (const auto& app : detection_.watchedApps) {
        if (!app.enabled || app.bundlePrefix != pending->bundlePrefix)
            continue;
        if (detector_.isInCall(app))
            startRecording(app, QStringLiteral("Manual"), QStringLiteral("the end of the audio check"));
        return;
    }
}

void AppModel::cancelAudioCheck() {
    if (probe_)
        probe_->cancel(AudioCheckCancellation::interrupted);
}

} // namespace corvane
