#pragma once

#include "Audio/AudioCheckOutcome.h"

#include <vector>

namespace corvane {

// What the two-track test tells the user, and the buttons it offers in order.
struct TrackTestVerdict {
    enum class Action { tryAgain, checkAgain, microphoneSettings, systemAudioSettings };

    bool youSilent = false;
    bool callSilent = false;
    std::vector<Action> actions;

    bool succeeded() const { return !youSilent && !callSilent; }

    // A silent microphone lane offers "try again" first (and the microphone settings while it is
    // denied); a silent call lane adds the system audio settings, and "check again" only when the
    // microphone lane was fine, since one retry covers both.
    static TrackTestVerdict resolve(const AudioCheckResult& result, bool microphoneDenied);

    bool operator==(const TrackTestVerdict&) const = default;
};

} // namespace corvane
