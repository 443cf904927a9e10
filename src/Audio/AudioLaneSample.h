#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace corvane {

// One track's live state, for the meters and the recording health. Times are host times in
// nanoseconds (Clock::hostTimeNanos).
struct AudioLaneSample {
    float level = 0;                       // largest absolute sample of the latest buffer
    float peak = 0;                        // largest level since the recorder started
    std::optional<std::int64_t> startedAt; // first measured buffer
    std::optional<std::int64_t> lastBufferAt;
    std::optional<std::int64_t> lastAudioAt; // latest buffer above the meter display floor
    std::optional<QString> error;            // the track's latest failure, for people

    bool operator==(const AudioLaneSample&) const = default;
};

// One poll of a running recording or of the audio check.
struct CaptureSample {
    QString callID;
    std::optional<AudioLaneSample> microphone;
    std::optional<AudioLaneSample> system;
    std::optional<QString> inputDevice; // the microphone's device name
    double elapsed = 0;                 // seconds since the recording started

    bool operator==(const CaptureSample&) const = default;
};

} // namespace corvane
