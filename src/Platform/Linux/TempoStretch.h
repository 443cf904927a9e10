#pragma once

#include <cstdint>
#include <memory>

namespace soundtouch {
class SoundTouch;
}

namespace corvane {

// Plays interleaved float frames faster or slower without moving the pitch (SoundTouch). Frames
// go in and come out later; backlog() says how many input frames are still held inside.
class TempoStretch {
public:
    TempoStretch(int channels, int sampleRate);
    ~TempoStretch();

    // Positive and finite; the caller clamps.
    void setTempo(double tempo);
    void push(const float* frames, std::int64_t count);
    // Up to `count` frames into `out`; how many.
    std::int64_t pull(float* out, std::int64_t count);
    // No more input: what is held comes out.
    void finish();
    void clear();
    // Input frames not yet heard in the output, at the current tempo.
    double backlog() const;

private:
    std::unique_ptr<soundtouch::SoundTouch> touch_;
    double tempo_ = 1;
};

} // namespace corvane
