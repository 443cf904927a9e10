#pragma once

#include "Platform/AudioEngine.h"

#include <QHash>

#include <memory>

namespace corvane {

// An engine that tests step by hand. Files are registered fakes (by path) or, for any other path,
// real files read through libsndfile. Its outputs play nothing by themselves: render() moves the
// newest output's player time and completes the buffers it used up.
class SimAudioEngine : public AudioEngine {
public:
    SimAudioEngine();
    ~SimAudioEngine() override;

    std::expected<std::unique_ptr<AudioFile>, QString> openFile(const QString& path) override;
    std::unique_ptr<AudioOutput> makeOutput() override;

    // --- for tests ---
    // A fake file: channel c of frame f holds (c + 1) * 0.001 * (f % 100) unless samples are given.
    void addFile(const QString& path, double seconds, int channels = 2, double sampleRate = 1000);
    void addFile(const QString& path, const AudioFormat& format, std::vector<float> samples);
    // Until cleared (none), opening, starting or reading fails with this text.
    void failOpening(std::optional<QString> message);
    void failStarting(std::optional<QString> message);
    void failReading(std::optional<QString> message);

    // Renders up to this many frames of the newest output's queue when it is started and playing;
    // completes every buffer used up. The frames rendered.
    std::int64_t render(std::int64_t frames);
    // The completions of buffers dropped by clear() or stop(), late, as a device thread might.
    int completeDropped();
    // The device changed: the newest output stops itself and reports it.
    void changeConfiguration();

    bool isStarted() const;
    bool isPlaying() const;
    int starts() const;
    int buffersScheduled() const;
    int buffersQueued() const;
    std::int64_t framesQueued() const;
    std::optional<std::int64_t> playerFrames() const;
    float rate() const;
    // The samples of the last buffer scheduled, as routed.
    std::vector<float> lastBuffer() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace corvane
