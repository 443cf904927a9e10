#pragma once

#include "Audio/AudioCheckOutcome.h"

#include <optional>

namespace corvane {

// The phase of one audio check of the setup window: idle (none yet, or set aside), running, or
// finished with its outcome.
class AudioCheckPhase {
public:
    enum class Kind { idle, running, finished };

    static AudioCheckPhase idle() { return AudioCheckPhase(Kind::idle, std::nullopt); }
    static AudioCheckPhase running() { return AudioCheckPhase(Kind::running, std::nullopt); }
    static AudioCheckPhase finished(AudioCheckOutcome outcome) {
        return AudioCheckPhase(Kind::finished, std::move(outcome));
    }

    Kind kind() const { return kind_; }
    bool isRunning() const { return kind_ == Kind::running; }
    // Present only when finished.
    const std::optional<AudioCheckOutcome>& outcome() const { return outcome_; }
    // Finished with that kind of outcome.
    bool finishedAs(AudioCheckOutcome::Kind kind) const { return outcome_ && outcome_->kind() == kind; }
    // Finished as completed with nothing heard on the call lane.
    bool callLaneWasSilent() const {
        return finishedAs(AudioCheckOutcome::Kind::completed) && !outcome_->result().callHeard;
    }

    bool operator==(const AudioCheckPhase&) const = default;

private:
    AudioCheckPhase(Kind kind, std::optional<AudioCheckOutcome> outcome)
        : kind_(kind), outcome_(std::move(outcome)) {}

    Kind kind_;
    std::optional<AudioCheckOutcome> outcome_;
};

} // namespace corvane
