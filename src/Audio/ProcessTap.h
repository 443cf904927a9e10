#pragma once

#include "Platform/AudioSystem.h"

#include <expected>
#include <memory>

namespace corvane {

// The call side of a recording: a mono tap of the call app's output (or of everything but this
// application), recorded like an input device. Each recording makes its own.
class ProcessTap {
public:
    // Creates the tap and reads its format; on failure nothing stays created.
    static std::expected<std::unique_ptr<ProcessTap>, AudioSystemError> create(AudioSystem& audio,
                                                                               const AudioTapTarget& target);

    // Destroys the tap if the owner did not.
    ~ProcessTap();
    ProcessTap(const ProcessTap&) = delete;
    ProcessTap& operator=(const ProcessTap&) = delete;

    // What a device recorder records from, and in which format.
    AudioDeviceId device() const { return tap_; }
    const AudioStreamFormat& format() const { return format_; }

    // Destroys the tap, ignoring the status. Called after its recorder stopped; harmless twice.
    void destroy();

private:
    ProcessTap(AudioSystem& audio, AudioTapId tap, AudioStreamFormat format)
        : audio_(audio), tap_(tap), format_(format) {}

    AudioSystem& audio_;
    AudioTapId tap_;
    AudioStreamFormat format_;
    bool destroyed_ = false;
};

} // namespace corvane
