#pragma once

#include <functional>
#include <memory>

namespace corvane {

class AudioCheckOutcome;
class SystemAudioProbe;
class TonePlayer;
struct ModelParts;

// The audio check as the application model runs it: one at a time, never beside a recording or a
// call, and a real call always wins over it.
class AudioCheckOrchestrator {
public:
    explicit AudioCheckOrchestrator(ModelParts& parts);
    ~AudioCheckOrchestrator();

    // Runs the check unless a recording, a call or another check stands in the way; the completion
    // gets the outcome on the main thread (never for a check that is no longer the current one).
    void run(bool includesMicrophone, bool endsWhenTheCallLaneHears,
             std::function<void(const AudioCheckOutcome&)> completion);
    // Starts the recording that was asked for during the check, if its call still goes on.
    void resumeRecordingAfterProbe();
    // Ends a running check as interrupted (the setup window closed).
    void cancel();

private:
    void takeReport(const SystemAudioProbe* probe, const AudioCheckOutcome& outcome,
                    const std::function<void(const AudioCheckOutcome&)>& completion);

    ModelParts& parts_;
    std::unique_ptr<TonePlayer> ownTones_;
};

} // namespace corvane
