#pragma once

#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// An audio file opened for reading, presented as interleaved 32-bit float frames at the file's
// own rate. Main thread only.
class AudioFile {
public:
    virtual ~AudioFile() = default;
    virtual std::int64_t frames() const = 0;
    virtual double sampleRate() const = 0;
    virtual int channels() const = 0;
    // Moves the read position; a frame beyond the end fails.
    virtual std::expected<void, QString> seek(std::int64_t frame) = 0;
    // Up to `frames` frames from the read position, fewer at the end of the file.
    virtual std::expected<std::vector<float>, QString> read(std::int64_t frames) = 0;
};

struct AudioFormat {
    double sampleRate = 0;
    int channels = 0;
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// One player's way to the output device: a queue of buffers played in order, at a rate that keeps
// the pitch. "Started" holds the device; "playing" moves through the queue. Every callback runs on
// the main thread. Main thread only.
class AudioOutput {
public:
    // `last`: the completion waits until the buffer has been heard, not merely taken.
    struct Buffer {
        std::vector<float> samples;
        bool last = false;
        std::function<void()> completion;
    };

    virtual ~AudioOutput() = default;

    // Takes the device with this format, paused with an empty queue. A text for people on failure.
    virtual std::expected<void, QString> start(const AudioFormat& format) = 0;
    // Gives the device back; drops the queue.
    virtual void stop() = 0;
    // Started, and not stopped since by the system (a device that vanished).
    virtual bool isRunning() const = 0;

    virtual void schedule(Buffer buffer) = 0;
    virtual void play() = 0;
    // Keeps the queue and the player time.
    virtual void pause() = 0;
    // Drops the queue and sets the player time back to 0. A dropped buffer's completion may still
    // arrive later, so callers tell their own buffers apart.
    virtual void clear() = 0;
    // Frames of the queue heard since the last clear, counted at the file's rate; none while stopped.
    virtual std::optional<std::int64_t> playerFrames() const = 0;
    // Applied at once; the caller keeps it positive and finite.
    virtual void setRate(float rate) = 0;
    // The device or route changed under a started output and it stopped itself.
    virtual void setOnConfigurationChange(std::function<void()> handler) = 0;
};

// Opens audio files and makes outputs: the sound server on Linux, a hand-stepped one in tests.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    virtual std::expected<std::unique_ptr<AudioFile>, QString> openFile(const QString& path) = 0;
    virtual std::unique_ptr<AudioOutput> makeOutput() = 0;

    // The desktop's sound server, with libsndfile reading the files.
    static std::unique_ptr<AudioEngine> system();
};

} // namespace corvane
