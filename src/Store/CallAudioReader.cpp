#include "Store/CallAudioReader.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

std::expected<void, QString> openable(const AudioFile& file) {
    if (file.frames() <= 0)
        return std::unexpected(QStringLiteral("the file holds no audio"));
    if (!(file.sampleRate() > 0) || !std::isfinite(file.sampleRate()) || file.channels() < 1)
        return std::unexpected(QStringLiteral("the file has no sample rate"));
    return {};
}

// The frame at which a track begins: an offset from meta.json may be any number, so it is bounded
// before it becomes an integer (a day of audio is far more than any call).
std::int64_t frameAt(double seconds, double rate) {
    constexpr double longest = 24 * 3600;
    return std::int64_t(
        std::llround(std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, longest) * rate));
}

} // namespace

std::expected<std::unique_ptr<AudioFile>, QString>
CallAudioReader::open(const CallAudioSource& source, const Opener& opener,
                      QList<CallAudioProblem>* unreadable) {
    if (source.isEmpty())
        return std::unexpected(QStringLiteral("the call has no audio file"));
    if (const auto single = source.singleFile()) {
        auto file = opener(*single);
        if (!file)
            return std::unexpected(file.error());
        if (auto usable = openable(**file); !usable)
            return std::unexpected(usable.error());
        return std::move(*file);
    }
    std::unique_ptr<CallAudioReader> reader(new CallAudioReader);
    std::optional<QString> firstFailure;
    QList<CallAudioProblem> problems;
    std::vector<std::pair<std::unique_ptr<AudioFile>, const CallAudioTrack*>> opened;
    for (const CallAudioTrack& track : source.tracks()) {
        auto file = opener(track.path);
        std::expected<void, QString> usable = file ? openable(**file) : std::unexpected(file.error());
        if (usable && track.channel >= (*file)->channels())
            usable = std::unexpected(QStringLiteral("the file has no channel %1").arg(track.channel));
        if (!usable) {
            firstFailure = firstFailure.value_or(usable.error());
            problems.append({track.track, QFileInfo(track.path).fileName(), usable.error()});
            opened.emplace_back(nullptr, &track);
            continue;
        }
        if (!(reader->rate_ > 0))
            reader->rate_ = (*file)->sampleRate();
        opened.emplace_back(std::move(*file), &track);
    }
    if (!(reader->rate_ > 0))
        return std::unexpected(firstFailure.value_or(QStringLiteral("the call has no audio file")));
    for (auto& [file, track] : opened) {
        Lane lane;
        lane.channel = track->channel;
        if (file) {
            lane.ratio = file->sampleRate() / reader->rate_;
            lane.offset = frameAt(track->offsetSeconds, reader->rate_);
            lane.outputFrames = std::int64_t(std::floor(double(file->frames()) / lane.ratio));
            lane.file = std::move(file);
            reader->frames_ = std::max(reader->frames_, lane.offset + lane.outputFrames);
        }
        reader->lanes_.push_back(std::move(lane));
    }
    if (unreadable)
        *unreadable = std::move(problems);
    return std::unique_ptr<AudioFile>(std::move(reader));
}

std::expected<void, QString> CallAudioReader::seek(std::int64_t frame) {
    if (frame < 0 || frame > frames_)
        return std::unexpected(QStringLiteral("the position is outside the file"));
    position_ = frame;
    return {};
}

std::expected<std::vector<float>, QString> CallAudioReader::read(std::int64_t frames) {
    const std::int64_t count = std::clamp<std::int64_t>(frames, 0, frames_ - position_);
    const int width = channels();
    std::vector<float> out(std::size_t(count * width), 0.0F);
    for (int column = 0; column < width; ++column)
        if (auto filled = fill(lanes_[std::size_t(column)], column, out, count); !filled)
            return std::unexpected(filled.error());
    position_ += count;
    return out;
}

// Copies the lane's part of [position, position + count) into its column; silence elsewhere.
std::expected<void, QString> CallAudioReader::fill(Lane& lane, int column, std::vector<float>& out,
                                                   std::int64_t count) {
    if (!lane.file)
        return {};
    const std::int64_t begin = std::max(position_, lane.offset);
    const std::int64_t end = std::min(position_ + count, lane.offset + lane.outputFrames);
    if (begin >= end)
        return {};
    // The track's frames that the span needs, one more for the interpolation.
    const double first = double(begin - lane.offset) * lane.ratio;
    const auto from = std::int64_t(std::floor(first));
    const std::int64_t needed =
        std::min(lane.file->frames() - from, std::int64_t(std::ceil(double(end - begin) * lane.ratio)) + 1);
    if (auto moved = lane.file->seek(from); !moved)
        return std::unexpected(moved.error());
    auto samples = lane.file->read(needed);
    if (!samples)
        return std::unexpected(samples.error());
    const int channels = lane.file->channels();
    const auto available = std::int64_t(samples->size()) / channels;
    const auto sample = [&](std::int64_t frame) {
        frame = std::clamp<std::int64_t>(frame, 0, available - 1);
        const float* row = samples->data() + frame * channels;
        if (lane.channel >= 0)
            return row[lane.channel];
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += row[c];
        return sum / float(channels);
    };
    if (available <= 0)
        return {};
    const int width = this->channels();
    if (lane.ratio == 1.0) {
        // A track at the call's rate: its frames map one to one, nothing to interpolate.
        const std::int64_t shift = lane.offset + from;
        if (channels == 1 || lane.channel >= 0) {
            // One channel taken as it is: a strided copy, read once a few seconds of audio.
            const int pick = std::max(0, lane.channel);
            const std::int64_t last = std::min(end, shift + available);
            const float* in = samples->data() + (begin - shift) * channels + pick;
            float* to = out.data() + (begin - position_) * width + column;
            for (std::int64_t frame = begin; frame < last; ++frame, in += channels, to += width)
                *to = *in;
            for (std::int64_t frame = last; frame < end; ++frame)
                out[std::size_t((frame - position_) * width + column)] = sample(frame - shift);
            return {};
        }
        for (std::int64_t frame = begin; frame < end; ++frame)
            out[std::size_t((frame - position_) * width + column)] = sample(frame - shift);
        return {};
    }
    for (std::int64_t frame = begin; frame < end; ++frame) {
        const double at = double(frame - lane.offset) * lane.ratio - double(from);
        const auto below = std::int64_t(std::floor(at));
        const auto fraction = float(at - double(below));
        const float value =
            fraction == 0 ? sample(below) : sample(below) * (1 - fraction) + sample(below + 1) * fraction;
        out[std::size_t((frame - position_) * width + column)] = value;
    }
    return {};
}

} // namespace corvane
