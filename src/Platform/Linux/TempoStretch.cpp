#include "Platform/Linux/TempoStretch.h"

#include <soundtouch/SoundTouch.h>

namespace corvane {

TempoStretch::TempoStretch(int channels, int sampleRate)
    : touch_(std::make_unique<soundtouch::SoundTouch>()) {
    touch_->setChannels(unsigned(channels));
    touch_->setSampleRate(unsigned(sampleRate));
    touch_->setTempo(1);
}

TempoStretch::~TempoStretch() = default;

void TempoStretch::setTempo(double tempo) {
    tempo_ = tempo;
    touch_->setTempo(tempo);
}

void TempoStretch::push(const float* frames, std::int64_t count) {
    if (count > 0)
        touch_->putSamples(frames, unsigned(count));
}

std::int64_t TempoStretch::pull(float* out, std::int64_t count) {
    return count > 0 ? std::int64_t(touch_->receiveSamples(out, unsigned(count))) : 0;
}

void TempoStretch::finish() {
    touch_->flush();
}

void TempoStretch::clear() {
    touch_->clear();
}

double TempoStretch::backlog() const {
    return double(touch_->numUnprocessedSamples()) + double(touch_->numSamples()) * tempo_;
}

} // namespace corvane
