#include "AudioImport.h"

#include "StopSignal.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sndfile.h>
#include <soxr.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace corvane::cli::AudioImport {

namespace {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

// libsndfile's MPEG decoder writes notes on standard error; they would bury the one sentence
// the tool prints for a file it cannot read.
class QuietStandardError {
public:
    QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    ~QuietStandardError() {
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

struct SoxrDeleter {
    void operator()(soxr_t resampler) const { soxr_delete(resampler); }
};

constexpr int minimumSourceRate = 1000;
constexpr int maximumSourceRate = 768000;
constexpr int maximumSourceChannels = 64;

// The track being written.
class TrackWriter {
public:
    static std::expected<TrackWriter, Failure> open(const QString& path) {
        SF_INFO info{};
        info.samplerate = trackRate;
        info.channels = 1;
        info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
        SndfilePtr file(sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info));
        if (!file)
            return std::unexpected(Failure{QStringLiteral("the track cannot be written (%1)")
                                               .arg(QString::fromUtf8(sf_strerror(nullptr)))});
        return TrackWriter(std::move(file));
    }

    bool write(const short* samples, std::size_t count) {
        const auto written = sf_write_short(file_.get(), samples, sf_count_t(count));
        frames_ += written;
        return written == sf_count_t(count);
    }
    bool write(const float* samples, std::size_t count) {
        buffer_.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            buffer_[i] = short(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
        return write(buffer_.data(), count);
    }
    std::int64_t frames() const { return frames_; }
    void close() { file_.reset(); }

private:
    explicit TrackWriter(SndfilePtr file) : file_(std::move(file)) {}
    SndfilePtr file_;
    std::vector<short> buffer_;
    std::int64_t frames_ = 0;
};

Failure stopped() {
    return Failure{QStringLiteral("the import was stopped"), true};
}

std::expected<Converted, Failure> finish(TrackWriter& writer) {
    writer.close();
    if (writer.frames() == 0)
        return std::unexpected(Failure{QStringLiteral("it holds no audio")});
    return Converted{writer.frames(), double(writer.frames()) / trackRate};
}

// ffmpeg decodes to raw 16 kHz mono samples on its standard output.
std::expected<Converted, Failure> throughFfmpeg(const QString& ffmpeg, const QString& source,
                                                const QString& output) {
    auto writer = TrackWriter::open(output);
    if (!writer)
        return std::unexpected(writer.error());
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    // "file:" keeps a name such as "-x" or "concat:…" from being read as an option or a protocol.
    process.start(ffmpeg, {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
                           QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"),
                           QStringLiteral("file:") + QFileInfo(source).absoluteFilePath(),
                           QStringLiteral("-vn"), QStringLiteral("-ac"), QStringLiteral("1"),
                           QStringLiteral("-ar"), QString::number(trackRate), QStringLiteral("-f"),
                           QStringLiteral("s16le"), QStringLiteral("pipe:1")});
    if (!process.waitForStarted())
        return std::unexpected(Failure{process.errorString()});
    QByteArray pending;
    bool writeFailed = false;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        if (StopSignal::requested()) {
            process.kill();
            process.waitForFinished();
            return std::unexpected(stopped());
        }
        process.waitForReadyRead(100);
        pending += process.readAllStandardOutput();
        const qsizetype whole = pending.size() / 2 * 2;
        if (whole > 0) {
            writeFailed = writeFailed || !writer->write(reinterpret_cast<const short*>(pending.constData()),
                                                        std::size_t(whole / 2));
            pending.remove(0, whole);
        }
        if (process.state() == QProcess::NotRunning && process.bytesAvailable() == 0)
            break;
    }
    process.waitForFinished();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // ffmpeg's last line names the input before its reason: "file:/a/b.mp3: Invalid data…".
        const QList<QByteArray> lines = process.readAllStandardError().trimmed().split('\n');
        QString reason = QString::fromUtf8(lines.last()).trimmed();
        const QString input =
            QStringLiteral("file:") + QFileInfo(source).absoluteFilePath() + QStringLiteral(": ");
        if (reason.startsWith(input))
            reason = reason.mid(input.size());
        return std::unexpected(Failure{QStringLiteral("ffmpeg: ") + reason});
    }
    if (writeFailed)
        return std::unexpected(Failure{QStringLiteral("the track could not be written")});
    return finish(*writer);
}

// libsndfile reads the file; the channels are averaged and soxr brings it to 16 kHz.
std::expected<Converted, Failure> throughSndfile(const QString& source, const QString& output) {
    const QuietStandardError quiet;
    SF_INFO info{};
    SndfilePtr input(sf_open(QFile::encodeName(source).constData(), SFM_READ, &info));
    if (!input)
        return std::unexpected(Failure{QStringLiteral("it is not an audio file Corvane knows")});
    if (info.channels <= 0 || info.samplerate <= 0)
        return std::unexpected(Failure{QStringLiteral("its audio format is not supported")});
    // A damaged header can claim any rate or layout; buffers below are sized from both.
    if (info.samplerate < minimumSourceRate || info.samplerate > maximumSourceRate)
        return std::unexpected(
            Failure{QStringLiteral("its sample rate of %1 Hz is not supported").arg(info.samplerate)});
    if (info.channels > maximumSourceChannels)
        return std::unexpected(
            Failure{QStringLiteral("its %1 channels are not supported").arg(info.channels)});
    auto writer = TrackWriter::open(output);
    if (!writer)
        return std::unexpected(writer.error());

    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    std::unique_ptr<soxr, SoxrDeleter> resampler(
        soxr_create(double(info.samplerate), trackRate, 1, &error, &io, &quality, nullptr));
    if (!resampler)
        return std::unexpected(
            Failure{QStringLiteral("it cannot be resampled (%1)").arg(QString::fromUtf8(error))});

    constexpr sf_count_t chunk = 8192;
    std::vector<float> frames(std::size_t(chunk * info.channels));
    std::vector<float> mono(chunk);
    std::vector<float> resampled(std::size_t(double(chunk) * trackRate / info.samplerate) + 64);
    bool writeFailed = false;
    auto drain = [&](const float* in, std::size_t count) {
        // A null input flushes what the resampler still holds.
        std::size_t used = 0;
        do {
            std::size_t consumed = 0;
            std::size_t produced = 0;
            soxr_process(resampler.get(), in ? in + used : nullptr, in ? count - used : 0, &consumed,
                         resampled.data(), resampled.size(), &produced);
            used += consumed;
            writeFailed = writeFailed || !writer->write(resampled.data(), produced);
            if (!in && produced == 0)
                break;
            if (in && consumed == 0 && produced == 0)
                break;
        } while (in ? used < count : true);
    };
    while (true) {
        if (StopSignal::requested())
            return std::unexpected(stopped());
        const sf_count_t read = sf_readf_float(input.get(), frames.data(), chunk);
        if (read <= 0)
            break;
        for (sf_count_t i = 0; i < read; ++i) {
            float sum = 0;
            for (int c = 0; c < info.channels; ++c)
                sum += frames[std::size_t(i * info.channels + c)];
            mono[std::size_t(i)] = sum / float(info.channels);
        }
        drain(mono.data(), std::size_t(read));
    }
    if (sf_error(input.get()) != SF_ERR_NO_ERROR)
        return std::unexpected(Failure{
            QStringLiteral("its audio is damaged (%1)").arg(QString::fromUtf8(sf_strerror(input.get())))});
    drain(nullptr, 0);
    if (writeFailed)
        return std::unexpected(Failure{QStringLiteral("the track could not be written")});
    return finish(*writer);
}

} // namespace

std::expected<Converted, Failure> convert(const QString& source, const QString& output) {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (!ffmpeg.isEmpty()) {
        auto converted = throughFfmpeg(ffmpeg, source, output);
        if (converted || converted.error().stopped)
            return converted;
        // libsndfile reads a few files ffmpeg does not; its answer counts when it succeeds.
        QFile::remove(output);
        auto second = throughSndfile(source, output);
        if (second || second.error().stopped || second.error().reason == converted.error().reason)
            return second;
        return std::unexpected(
            Failure{QStringLiteral("%1 (%2)").arg(second.error().reason, converted.error().reason)});
    }
    return throughSndfile(source, output);
}

} // namespace corvane::cli::AudioImport
