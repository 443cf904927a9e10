#include "CallAudio.h"

#include "Binaries.h"
#include "ProgramRun.h"
#include "StopSignal.h"
#include "Support/Foundation/Timestamps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <ogg/ogg.h>
#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace corvane::cli {

namespace CallAudio {

namespace {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using Sndfile = std::unique_ptr<SNDFILE, SndfileCloser>;

constexpr sf_count_t chunkFrames = 16384;

// One side read as mono float at its file's rate, chunk by chunk, resampled to 16 kHz.
class MonoReader {
public:
    static std::expected<MonoReader, QString> open(const TrackSource& source) {
        MonoReader reader;
        SF_INFO info{};
        reader.file_.reset(sf_open(QFile::encodeName(source.path).constData(), SFM_READ, &info));
        if (!reader.file_)
            return std::unexpected(QString::fromUtf8(sf_strerror(nullptr)));
        if (info.channels < 1 || info.samplerate < 1 || source.channel >= info.channels)
            return std::unexpected(QStringLiteral("the file has no channel %1").arg(source.channel));
        reader.channels_ = info.channels;
        reader.channel_ = source.channel;
        if (info.samplerate != sampleRate) {
            soxr_error_t error = nullptr;
            const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
            const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
            reader.resampler_ = soxr_create(info.samplerate, sampleRate, 1, &error, &io, &quality, nullptr);
            if (error)
                return std::unexpected(QString::fromUtf8(error));
        }
        return reader;
    }

    MonoReader() = default;
    MonoReader(MonoReader&& other) noexcept { *this = std::move(other); }
    MonoReader& operator=(MonoReader&& other) noexcept {
        std::swap(file_, other.file_);
        std::swap(resampler_, other.resampler_);
        channels_ = other.channels_;
        channel_ = other.channel_;
        done_ = other.done_;
        return *this;
    }
    ~MonoReader() {
        if (resampler_)
            soxr_delete(resampler_);
    }

    // The next samples at 16 kHz; empty at the end.
    const std::vector<float>& next() {
        output_.clear();
        while (output_.empty() && !done_) {
            interleaved_.resize(size_t(chunkFrames) * size_t(channels_));
            const sf_count_t frames = sf_readf_float(file_.get(), interleaved_.data(), chunkFrames);
            mono_.resize(size_t(std::max<sf_count_t>(frames, 0)));
            for (sf_count_t i = 0; i < frames; ++i) {
                const float* frame = interleaved_.data() + size_t(i) * size_t(channels_);
                if (channel_ >= 0) {
                    mono_[size_t(i)] = frame[channel_];
                } else {
                    float sum = 0;
                    for (int c = 0; c < channels_; ++c)
                        sum += frame[c];
                    mono_[size_t(i)] = sum / float(channels_);
                }
            }
            if (frames <= 0)
                done_ = true;
            if (!resampler_) {
                output_.swap(mono_);
                continue;
            }
            output_.resize(mono_.size() * 4 + 4096);
            size_t used = 0;
            size_t made = 0;
            soxr_process(resampler_, done_ ? nullptr : mono_.data(), mono_.size(), &used, output_.data(),
                         output_.size(), &made);
            output_.resize(made);
        }
        return output_;
    }

private:
    Sndfile file_;
    soxr_t resampler_ = nullptr;
    int channels_ = 1;
    int channel_ = -1;
    bool done_ = false;
    std::vector<float> interleaved_, mono_, output_;
};

Sndfile createFile(const QString& path, int channels, int format) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    return Sndfile(sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info));
}

std::expected<std::int64_t, QString> convertWithSndfile(const TrackSource& source, const QString& wavPath) {
    auto reader = MonoReader::open(source);
    if (!reader)
        return std::unexpected(reader.error());
    Sndfile out = createFile(wavPath, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    if (!out)
        return std::unexpected(QString::fromUtf8(sf_strerror(nullptr)));
    std::int64_t frames = 0;
    for (;;) {
        const std::vector<float>& samples = reader->next();
        if (samples.empty())
            break;
        if (sf_writef_float(out.get(), samples.data(), sf_count_t(samples.size())) !=
            sf_count_t(samples.size()))
            return std::unexpected(QString::fromUtf8(sf_strerror(out.get())));
        frames += std::int64_t(samples.size());
    }
    return frames;
}

std::int64_t framesOf(const QString& path) {
    SF_INFO info{};
    Sndfile file(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    return file ? std::int64_t(info.frames) : -1;
}

// Every Ogg page of the file, each with its checksum, no bytes between them, the last one ending
// the stream.
std::expected<void, QString> checkOggPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("the written file does not read back"));
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    const auto damaged = [&sync](const QString& why) {
        ogg_sync_clear(&sync);
        return std::unexpected(QStringLiteral("the written file is damaged: %1").arg(why));
    };
    constexpr qint64 readSize = 1 << 16;
    long pages = 0;
    bool ended = false;
    for (;;) {
        char* buffer = ogg_sync_buffer(&sync, readSize);
        const qint64 got = buffer ? file.read(buffer, readSize) : -1;
        if (got < 0)
            return damaged(QStringLiteral("it cannot be read"));
        if (got == 0)
            break;
        ogg_sync_wrote(&sync, long(got));
        ogg_page page;
        for (int out; (out = ogg_sync_pageout(&sync, &page)) != 0;) {
            if (out < 0 || ended)
                return damaged(QStringLiteral("page %1 does not follow").arg(pages + 1));
            ++pages;
            ended = ogg_page_eos(&page) != 0;
        }
    }
    const bool leftover = sync.fill > sync.returned;
    ogg_sync_clear(&sync);
    if (!ended || leftover)
        return std::unexpected(QStringLiteral("the written file is damaged: it ends early"));
    return {};
}

} // namespace

QList<TrackSource> locate(const QString& folder, const QJsonObject& meta, QList<TrackProblem>* skipped) {
    return CallAudioSource::locate(folder, meta, skipped).tracks();
}

Step<std::int64_t> convertToWav(const TrackSource& source, const QString& wavPath,
                                const QMap<QString, QString>& binaryOverrides) {
    const auto converted = convertWithSndfile(source, wavPath);
    if (converted)
        return *converted;
    // libsndfile cannot read every container an imported call may hold; ffmpeg can.
    const auto ffmpeg = Binaries::find(QStringLiteral("ffmpeg"), binaryOverrides);
    if (!ffmpeg)
        return std::unexpected(ffmpeg.error());
    QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                          QStringLiteral("-y"),       QStringLiteral("-i"), source.path};
    if (source.channel >= 0)
        arguments << QStringLiteral("-af") << QStringLiteral("pan=mono|c0=c%1").arg(source.channel);
    arguments << QStringLiteral("-ac") << QStringLiteral("1") << QStringLiteral("-ar")
              << QString::number(sampleRate) << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le")
              << wavPath;
    const auto run = runProgram(QStringLiteral("ffmpeg"), *ffmpeg, arguments);
    if (!run)
        return std::unexpected(run.error());
    const std::int64_t frames = run->status == 0 ? framesOf(wavPath) : -1;
    if (frames < 0)
        return std::unexpected(ProcessStop::unreadable(
            QStringLiteral("No usable audio is available: the recording files are unreadable (%1: %2).")
                .arg(QFileInfo(source.path).fileName(), converted.error()),
            converted.error()));
    return frames;
}

std::expected<std::int64_t, QString> writeArchive(const QList<TrackSource>& sources, const QString& path,
                                                  const std::atomic<bool>* cancelled) {
    std::vector<MonoReader> readers;
    std::vector<std::int64_t> lead; // silent frames before each side begins
    for (const TrackSource& source : sources) {
        auto reader = MonoReader::open(source);
        if (!reader)
            return std::unexpected(
                QStringLiteral("%1: %2").arg(QFileInfo(source.path).fileName(), reader.error()));
        readers.push_back(std::move(*reader));
        lead.push_back(std::int64_t(std::llround(source.offsetSeconds * sampleRate)));
    }
    QFile::remove(path);
    Sndfile out = createFile(path, 2, SF_FORMAT_OGG | SF_FORMAT_OPUS);
    if (!out)
        return std::unexpected(QString::fromUtf8(sf_strerror(nullptr)));
    // About 13 kbit/s a channel: plenty for 16 kHz speech. libsndfile maps the level linearly
    // from 6 to 256 kbit/s a channel, so 0.5 meant about 130.
    double level = 0.972;
    sf_command(out.get(), SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);

    // Each side's pending samples, its lead of silence included.
    std::vector<std::vector<float>> pending(2);
    std::vector<bool> ended(2, true);
    std::vector<int> readerOf(2, -1);
    for (size_t i = 0; i < readers.size(); ++i) {
        const int channel = sources[qsizetype(i)].track == QLatin1String("mic") ? 0 : 1;
        readerOf[size_t(channel)] = int(i);
        ended[size_t(channel)] = false;
        pending[size_t(channel)].assign(size_t(lead[i]), 0.0f);
    }
    std::vector<float> frame;
    std::int64_t written = 0;
    for (;;) {
        if (StopSignal::requested() || (cancelled && *cancelled))
            return std::unexpected(QStringLiteral("stopped"));
        for (int c = 0; c < 2; ++c) {
            while (!ended[size_t(c)] && pending[size_t(c)].size() < size_t(chunkFrames)) {
                const std::vector<float>& more = readers[size_t(readerOf[size_t(c)])].next();
                if (more.empty())
                    ended[size_t(c)] = true;
                pending[size_t(c)].insert(pending[size_t(c)].end(), more.begin(), more.end());
            }
        }
        size_t count = std::max(pending[0].size(), pending[1].size());
        count = std::min(count, size_t(chunkFrames));
        if (count == 0)
            break;
        frame.assign(count * 2, 0.0f);
        for (int c = 0; c < 2; ++c) {
            std::vector<float>& side = pending[size_t(c)];
            const size_t take = std::min(count, side.size());
            for (size_t i = 0; i < take; ++i)
                frame[i * 2 + size_t(c)] = side[i];
            side.erase(side.begin(), side.begin() + qsizetype(take));
        }
        if (sf_writef_float(out.get(), frame.data(), sf_count_t(count)) != sf_count_t(count))
            return std::unexpected(QString::fromUtf8(sf_strerror(out.get())));
        written += std::int64_t(count);
    }
    if (sf_close(out.release()) != 0)
        return std::unexpected(QStringLiteral("the file could not be closed"));

    // Checked before anyone relies on it (the tracks go once it is named): every page is read back
    // and its checksum holds, the stream ends, and its length is what was written. Decoding it
    // again would cost a third of the encoding and check nothing the checksums do not.
    if (auto pages = checkOggPages(path); !pages)
        return std::unexpected(pages.error());
    SF_INFO info{};
    Sndfile check(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!check || info.channels != 2)
        return std::unexpected(QStringLiteral("the written file does not read back"));
    if (std::int64_t(info.frames) != written)
        return std::unexpected(
            QStringLiteral("the written file reads back %1 of %2 frames").arg(info.frames).arg(written));
    return written;
}

} // namespace CallAudio

ArchiveJob::ArchiveJob(QList<TrackSource> sources, QString path)
    : sources_(std::move(sources)), path_(std::move(path)) {
    thread_ = std::thread([this] { result_ = CallAudio::writeArchive(sources_, path_, &cancelled_); });
}

ArchiveJob::~ArchiveJob() {
    if (!waited_) {
        cancelled_ = true;
        thread_.join();
        QFile::remove(path_);
    }
}

std::expected<std::int64_t, QString> ArchiveJob::wait() {
    if (!waited_) {
        thread_.join();
        waited_ = true;
    }
    return result_;
}

} // namespace corvane::cli
