#include "Platform/AudioSystemError.h"

#include <atomic>

namespace corvane {

namespace {
std::atomic<AudioStatusWording> currentWording{nullptr};
} // namespace

void setAudioStatusWording(AudioStatusWording wording) {
    currentWording = wording;
}

AudioStatusWording audioStatusWording() {
    return currentWording;
}

} // namespace corvane
