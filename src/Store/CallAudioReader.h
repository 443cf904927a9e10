#pragma once

#include "Platform/AudioEngine.h"
#include "Store/CallAudioSource.h"

#include <expected>
#include <functional>
#include <memory>

namespace corvane {

// A call's audio as one stream: the archive as it is, or the raw tracks side by side (channel 0
// the microphone, channel 1 the call), each at its offset on the call's time line and at the rate
// of the first track that reads. One track reads as mono. A raw track that cannot be read keeps its
// channel as silence, so that one damaged side never silences the call.
class CallAudioReader : public AudioFile {
public:
    using Opener = std::function<std::expected<std::unique_ptr<AudioFile>, QString>(const QString& path)>;

    // A file with no frames or no rate cannot be opened. The raw tracks that could not be read go to
    // `unreadable`; when none of them reads, the first one's failure is the result.
    static std::expected<std::unique_ptr<AudioFile>, QString>
    open(const CallAudioSource& source, const Opener& opener, QList<CallAudioProblem>* unreadable = nullptr);

    std::int64_t frames() const override { return frames_; }
    double sampleRate() const override { return rate_; }
    int channels() const override { return int(lanes_.size()); }
    std::expected<void, QString> seek(std::int64_t frame) override;
    std::expected<std::vector<float>, QString> read(std::int64_t frames) override;

private:
    struct Lane {
        std::unique_ptr<AudioFile> file; // none for a track that could not be read: silence
        int channel = -1;
        // Output frames before the track begins, and the track's frames per output frame.
        std::int64_t offset = 0;
        double ratio = 1;
        std::int64_t outputFrames = 0;
    };

    CallAudioReader() = default;
    std::expected<void, QString> fill(Lane& lane, int column, std::vector<float>& out, std::int64_t count);

    std::vector<Lane> lanes_;
    double rate_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t position_ = 0;
};

} // namespace corvane
