#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <memory>

namespace corvane {

class AudioSystem;
class Clock;

// One loaded sound, ready to play once through the default output. Main thread only.
class TonePlayback {
public:
    virtual ~TonePlayback() = default;
    // 0…1, applied to the samples; set before play.
    virtual void setVolume(float volume) = 0;
    virtual void play() = 0;
    // Stops at once; harmless when it has finished or never played. Destroying stops too.
    virtual void stop() = 0;
};

// Plays short sounds (the audio check's tone) through the output that the audio system's taps
// hear, so the application hears its own sound.
class TonePlayer {
public:
    virtual ~TonePlayer() = default;
    // Reads a 16-bit PCM WAV file from memory and prepares it. Fails with a text for people.
    virtual std::expected<std::unique_ptr<TonePlayback>, QString> load(const QByteArray& wave) = 0;

    // The player that belongs with the audio system: the simulated system's own output for the
    // simulated backend, the sound server otherwise. The clock times the simulated buffers.
    static std::unique_ptr<TonePlayer> matching(AudioSystem& audio, Clock& clock);
};

} // namespace corvane
