#include "Audio/DeviceRecorder.h"

#include "Audio/AudibleFloor.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/SerialQueue.h"

#include <QFile>

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <mutex>
#include <vector>

namespace corvane {

namespace {

// Silence longer than this is taken for a stalled device, not a gap to fill.
constexpr std::int64_t smallestGap = 250'000'000;    // ns
constexpr std::int64_t largestGap = 600'000'000'000; // ns
constexpr std::int64_t nanosPerFrame = 62'500;       // at 16 kHz

// The header is rewritten after each second of audio and the file synced every few seconds, so
// that a killed recorder leaves a readable file.
constexpr std::int64_t headerInterval = 16000;
constexpr std::int64_t syncInterval = 5 * 16000;

// The meters see a buffer's level in slices of this length, one after the other from the moment
// the buffer arrives, so that a large buffer still moves them at their cadence.
constexpr std::int64_t sliceNanos = 50'000'000;

constexpr double highestRate = 768000.0;
constexpr std::uint32_t mostChannels = 64;

bool usable(AudioStreamFormat format) {
    return std::isfinite(format.sampleRate) && format.sampleRate >= 1000.0 &&
           format.sampleRate <= highestRate && format.channels >= 1 && format.channels <= mostChannels;
}

PlatformError fileError(SNDFILE* file, const QString& what, const QString& path) {
    const QString message = QString::fromUtf8(sf_strerror(file));
    return PlatformError{message, QStringLiteral("%1 %2: libsndfile error %3: %4")
                                      .arg(what, path, QString::number(sf_error(file)), message)};
}

} // namespace

struct DeviceRecorder::Core {
    Core(QString trackLabel, AudioStreamFormat streamFormat, Clock& timeSource, QString trackPath)
        : label(std::move(trackLabel)), format(streamFormat), clock(timeSource), path(std::move(trackPath)) {}
    ~Core() { close(); }

    const QString label;
    const AudioStreamFormat format;
    Clock& clock;
    const QString path;

    // Touched only on the recorder's queue.
    SNDFILE* file = nullptr;
    soxr_t resampler = nullptr; // absent when the device already delivers 16 kHz
    std::function<void(Date)> onFirstBuffer;
    std::optional<std::int64_t> firstHostTime;
    std::optional<Date> firstBufferDate;
    std::optional<Date> endedAt; // the stream stopped on its own
    std::int64_t framesWritten = 0;
    // Where the file will stand once the resampler has emitted what it was fed: the frames at the
    // start of the current resampler run, plus that run's input at the output rate.
    std::int64_t runStart = 0;
    std::int64_t runInput = 0;
    std::int64_t sinceHeader = 0;
    std::int64_t sinceSync = 0;
    bool reportedUnreadableBuffer = false;
    std::vector<float> mono;
    std::vector<float> resampled;

    struct Slice {
        std::int64_t dueAt = 0; // host time from which the meters see it
        float level = 0;
    };
    mutable std::mutex sampleMutex;
    // Under sampleMutex: the sample as of the latest slice due, and the slices still to come;
    // what the arrivals work with.
    mutable AudioLaneSample sample;
    mutable std::deque<Slice> slices;
    float peak = 0;
    std::vector<float> arrivedMono;
    std::vector<float> sliceLevels;

    double position() const { return double(runStart) + double(runInput) * outputRate / format.sampleRate; }

    void setError(const QString& error) {
        std::lock_guard lock(sampleMutex);
        sample.error = error;
    }

    std::expected<void, PlatformError> write(const float* frames, std::size_t count) {
        if (count == 0)
            return {};
        const sf_count_t written = sf_write_float(file, frames, sf_count_t(count));
        if (written > 0)
            framesWritten += written;
        if (written != sf_count_t(count)) {
            // What was lost is not in the file; the next buffer's gap check sees the shortfall.
            runStart -= std::int64_t(count) - std::max<sf_count_t>(written, 0);
            return std::unexpected(fileError(file, QStringLiteral("Writing"), path));
        }
        sinceHeader += written;
        sinceSync += written;
        if (sinceHeader >= headerInterval) {
            sf_command(file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
            sinceHeader = 0;
        }
        if (sinceSync >= syncInterval) {
            sf_write_sync(file);
            sinceSync = 0;
        }
        return {};
    }

    // Writes what the resampler still holds and readies it for a new run.
    std::expected<void, PlatformError> flushResampler() {
        std::expected<void, PlatformError> result;
        if (resampler) {
            resampled.resize(4096);
            for (;;) {
                size_t done = 0;
                if (soxr_process(resampler, nullptr, 0, nullptr, resampled.data(), resampled.size(), &done) ||
                    done == 0)
                    break;
                if (result)
                    result = write(resampled.data(), done);
            }
            soxr_clear(resampler);
        }
        runStart = framesWritten;
        runInput = 0;
        return result;
    }

    std::expected<void, PlatformError> padGap(std::int64_t hostTime) {
        if (!firstHostTime || hostTime <= *firstHostTime)
            return {};
        // In whole nanoseconds, so that the bounds hold exactly: the file's position is a whole
        // number of 62,500 ns frames whenever the device delivers 16 kHz.
        const std::uint64_t span = std::uint64_t(hostTime) - std::uint64_t(*firstHostTime);
        if (span > (std::uint64_t(1) << 62))
            return {}; // a host time that makes no sense
        const auto elapsed = std::int64_t(span);
        const std::int64_t gap = elapsed - std::int64_t(std::llround(position() * nanosPerFrame));
        if (!(gap > smallestGap && gap < largestGap))
            return {};
        if (auto flushed = flushResampler(); !flushed)
            return flushed;
        static const std::vector<float> silence(16000, 0.0f);
        for (std::int64_t remaining = gap / nanosPerFrame; remaining > 0;) {
            const auto chunk = std::min<std::int64_t>(remaining, std::int64_t(silence.size()));
            if (auto written = write(silence.data(), std::size_t(chunk)); !written)
                return written;
            remaining -= chunk;
        }
        runStart = framesWritten;
        return {};
    }

    bool readable(const AudioInputBuffer& buffer) const {
        return buffer.frames > 0 && buffer.channels == format.channels &&
               buffer.sampleRate == format.sampleRate &&
               buffer.samples.size() == std::size_t(buffer.frames) * buffer.channels;
    }

    // The mean of the channels, with samples that are not numbers (or infinite) taken as silence.
    // Written so that the compiler vectorizes the common cases.
    static void mixDown(const AudioInputBuffer& buffer, std::vector<float>& into) {
        const std::size_t frames = buffer.frames;
        const std::uint32_t channels = buffer.channels;
        const float* in = buffer.samples.data();
        into.resize(frames);
        float* out = into.data();
        const auto finite = [](float value) { return std::fabs(value) <= FLT_MAX ? value : 0.0f; };
        if (channels == 1) {
            for (std::size_t i = 0; i < frames; ++i)
                out[i] = finite(in[i]);
        } else if (channels == 2) {
            for (std::size_t i = 0; i < frames; ++i)
                out[i] = (finite(in[2 * i]) + finite(in[2 * i + 1])) * 0.5f;
        } else {
            const float scale = 1.0f / float(channels);
            for (std::size_t i = 0; i < frames; ++i) {
                float sum = 0;
                for (std::uint32_t c = 0; c < channels; ++c)
                    sum += finite(in[i * channels + c]);
                out[i] = sum * scale;
            }
        }
    }

    // The largest absolute value of each slice of a mono buffer into `levels`; gives the largest.
    float slice(const std::vector<float>& from, std::vector<float>& levels) const {
        const auto sliceFrames =
            std::max<std::size_t>(1, std::size_t(double(sliceNanos) * format.sampleRate / 1e9));
        levels.clear();
        float level = 0;
        for (std::size_t first = 0; first < from.size(); first += sliceFrames) {
            const std::size_t last = std::min(from.size(), first + sliceFrames);
            float part = 0;
            for (std::size_t i = first; i < last; ++i)
                part = std::max(part, std::fabs(from[i]));
            levels.push_back(part);
            level = std::max(level, part);
        }
        return level;
    }

    // On the backend's thread as a buffer arrives: the meters see it now, whenever the queue
    // writes it.
    void arrive(const AudioInputBuffer& buffer) {
        if (buffer.ended != AudioInputEnd::none || !readable(buffer))
            return;
        std::lock_guard lock(sampleMutex);
        mixDown(buffer, arrivedMono);
        const float level = slice(arrivedMono, sliceLevels);
        trackPeak(level, clock.hostTimeNanos());
    }

    void reportUnreadable() {
        if (reportedUnreadableBuffer)
            return;
        reportedUnreadableBuffer = true;
        setError(QStringLiteral("The audio device returned an unreadable buffer"));
        Log::error(label + QStringLiteral(": received a buffer that does not match the device format"));
    }

    void end(AudioInputEnd why) {
        if (endedAt)
            return;
        endedAt = clock.now();
        if (auto flushed = flushResampler(); !flushed)
            Log::error(label + QStringLiteral(": writing audio failed: ") +
                       Log::value(flushed.error().detail));
        if (why == AudioInputEnd::serverStopped) {
            setError(L10n::text("The sound server stopped"));
            Log::error(label + QStringLiteral(": the sound server stopped"));
        } else {
            setError(QStringLiteral("The audio device returned an unreadable buffer"));
            Log::error(label + QStringLiteral(": the device stopped delivering"));
        }
    }

    void consume(const AudioInputBuffer& buffer) {
        if (!file)
            return;
        if (buffer.ended != AudioInputEnd::none) {
            end(buffer.ended);
            return;
        }
        if (!readable(buffer)) {
            reportUnreadable();
            return;
        }
        mixDown(buffer, mono);

        if (!firstBufferDate) {
            firstBufferDate = clock.now();
            firstHostTime = buffer.hostTimeNanos;
            if (onFirstBuffer)
                onFirstBuffer(*firstBufferDate);
        }

        auto written = padGap(buffer.hostTimeNanos);
        if (written)
            written = convertAndWrite();
        if (!written) {
            setError(written.error().description());
            Log::error(label + QStringLiteral(": writing audio failed: ") +
                       Log::value(written.error().detail));
        }
    }

    std::expected<void, PlatformError> convertAndWrite() {
        if (!resampler) {
            runInput += std::int64_t(mono.size());
            return write(mono.data(), mono.size());
        }
        const auto capacity =
            std::size_t(std::ceil(double(mono.size()) * outputRate / format.sampleRate)) + 64;
        resampled.resize(capacity);
        size_t used = 0;
        size_t done = 0;
        if (soxr_error_t error =
                soxr_process(resampler, mono.data(), mono.size(), &used, resampled.data(), capacity, &done)) {
            setError(error && *error ? QString::fromUtf8(error)
                                     : QStringLiteral("The audio format could not be converted"));
            return {};
        }
        runInput += std::int64_t(used);
        return write(resampled.data(), done);
    }

    // Under sampleMutex: the buffer's slices become due one after the other from `arrival`.
    // Slices of the previous buffer that are not due yet (it came early) are folded into the
    // first of this one.
    void trackPeak(float level, std::int64_t arrival) {
        peak = std::max(peak, level);
        present(arrival);
        float carried = 0;
        for (const Slice& slice : slices)
            carried = std::max(carried, slice.level);
        slices.clear();
        for (std::size_t k = 0; k < sliceLevels.size(); ++k)
            slices.push_back({arrival + std::int64_t(k) * sliceNanos,
                              k == 0 ? std::max(carried, sliceLevels[0]) : sliceLevels[k]});
        sample.peak = peak;
        present(arrival);
    }

    // Under sampleMutex: moves the slices due by `now` into the sample.
    void present(std::int64_t now) const {
        while (!slices.empty() && slices.front().dueAt <= now) {
            const Slice slice = slices.front();
            slices.pop_front();
            if (!sample.startedAt)
                sample.startedAt = slice.dueAt;
            sample.level = slice.level;
            sample.lastBufferAt = slice.dueAt;
            if (AudibleFloor::amplitude < slice.level)
                sample.lastAudioAt = slice.dueAt;
        }
    }

    void close() {
        if (file) {
            if (auto flushed = flushResampler(); !flushed)
                Log::error(label + QStringLiteral(": writing audio failed: ") +
                           Log::value(flushed.error().detail));
            sf_close(file);
            file = nullptr;
        }
        if (resampler) {
            soxr_delete(resampler);
            resampler = nullptr;
        }
    }
};

std::expected<std::unique_ptr<DeviceRecorder>, CaptureError>
DeviceRecorder::create(AudioSystem& audio, QString label, AudioDeviceId device, AudioStreamFormat format,
                       QString outputPath, Clock& clock) {
    auto core = std::make_shared<Core>(label, format, clock, outputPath);
    const RecorderError unsupported{QStringLiteral("The ") + label +
                                    QStringLiteral(" audio format is not supported")};
    if (!usable(format))
        return std::unexpected(unsupported);
    if (format.sampleRate != outputRate) {
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        // One thread: the recorder's queue is the place for this work.
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_error_t error = nullptr;
        core->resampler = soxr_create(format.sampleRate, outputRate, 1, &error, &io, &quality, &runtime);
        if (error || !core->resampler)
            return std::unexpected(unsupported);
    }

    auto queue = std::make_unique<SerialQueue>(QStringLiteral("dev.tavlo.corvane.recorder.") + label);

    SF_INFO info{};
    info.samplerate = int(outputRate);
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    core->file = sf_open(QFile::encodeName(outputPath).constData(), SFM_WRITE, &info);
    if (!core->file)
        return std::unexpected(fileError(nullptr, QStringLiteral("Creating"), outputPath));
    // Out-of-range samples saturate instead of wrapping around.
    sf_command(core->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    return std::unique_ptr<DeviceRecorder>(
        new DeviceRecorder(audio, device, std::move(queue), std::move(core)));
}

DeviceRecorder::DeviceRecorder(AudioSystem& audio, AudioDeviceId device, std::unique_ptr<SerialQueue> queue,
                               std::shared_ptr<Core> core)
    : audio_(audio), device_(device), queue_(std::move(queue)), core_(std::move(core)) {}

DeviceRecorder::~DeviceRecorder() {
    stop();
}

const QString& DeviceRecorder::label() const {
    return core_->label;
}

void DeviceRecorder::setOnFirstBuffer(std::function<void(Date)> onFirstBuffer) {
    queue_->sync([&] { core_->onFirstBuffer = std::move(onFirstBuffer); });
}

std::expected<void, CaptureError> DeviceRecorder::start(const std::function<bool()>& shouldContinue) {
    if (stream_ != noAudioObject || stopped_)
        return std::unexpected(RecorderError{QStringLiteral("The audio recorder cannot be started twice")});
    if (!shouldContinue())
        return std::unexpected(RecordingStartCancelledError{});

    std::weak_ptr<Core> weak = core_;
    auto stream = audio_.installInput(
        device_, *queue_,
        [weak](const AudioInputBuffer& buffer) {
            if (auto core = weak.lock())
                core->consume(buffer);
        },
        [weak](const AudioInputBuffer& buffer) {
            if (auto core = weak.lock())
                core->arrive(buffer);
        });
    if (!stream)
        return std::unexpected(AudioSystemError{
            QStringLiteral("Attaching to the ") + label() + QStringLiteral(" device"), stream.error()});
    stream_ = *stream;

    if (!shouldContinue()) {
        removeStream();
        return std::unexpected(RecordingStartCancelledError{});
    }
    if (const AudioStatus status = audio_.startInput(stream_); status != audioNoError) {
        removeStream();
        return std::unexpected(
            AudioSystemError{QStringLiteral("Starting the ") + label() + QStringLiteral(" device"), status});
    }
    return {};
}

void DeviceRecorder::removeStream() {
    if (stream_ == noAudioObject)
        return;
    audio_.stopInput(stream_);
    audio_.destroyInput(stream_);
    stream_ = noAudioObject;
}

void DeviceRecorder::stop() {
    if (stream_ != noAudioObject) {
        // What the device handed over before it stopped still goes into the file.
        audio_.stopInput(stream_);
        drain();
    }
    removeStream();
    stopped_ = true;
    queue_->sync([this] { core_->close(); });
}

std::optional<Date> DeviceRecorder::startedAt() const {
    return queue_->sync([this] { return core_->firstBufferDate; });
}

AudioLaneSample DeviceRecorder::sample() const {
    std::lock_guard lock(core_->sampleMutex);
    core_->present(core_->clock.hostTimeNanos());
    return core_->sample;
}

std::optional<Date> DeviceRecorder::endedAt() const {
    return queue_->sync([this] { return core_->endedAt; });
}

std::int64_t DeviceRecorder::framesWritten() const {
    return queue_->sync([this] { return core_->framesWritten; });
}

void DeviceRecorder::drain() const {
    queue_->sync([] {});
}

} // namespace corvane
