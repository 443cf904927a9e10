#pragma once

#include "Audio/SystemAudioProbe.h"

#include <memory>
#include <mutex>

namespace corvane {

// How the audio check's level monitor reaches the running check: the application model sets the
// probe when a check starts and clears it when the check's completion arrives.
class AudioCheckSamples {
public:
    void set(std::shared_ptr<SystemAudioProbe> probe) {
        std::lock_guard lock(mutex_);
        probe_ = std::move(probe);
    }
    void clear() { set(nullptr); }
    std::shared_ptr<SystemAudioProbe> probe() const {
        std::lock_guard lock(mutex_);
        return probe_;
    }
    // The monitor's sample function; main thread.
    std::optional<CaptureSample> sample() const {
        auto running = probe();
        return running ? running->sample() : std::nullopt;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<SystemAudioProbe> probe_;
};

} // namespace corvane
