#pragma once

#include "Audio/LaneState.h"

namespace corvane {

// The running recording's track health, recomputed by the application model on every detection
// tick and handed to the recording level monitor.
struct RecordingHealth {
    LaneState::Attention you;  // the microphone track
    LaneState::Attention call; // the call-audio track
    bool muted = false;        // the microphone is muted in the call app
    bool callUnverified = false;

    bool operator==(const RecordingHealth&) const = default;
};

} // namespace corvane
