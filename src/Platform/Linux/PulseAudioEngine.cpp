#include "Platform/Linux/PulseAudioEngine.h"

#include "Platform/Linux/PulseConnection.h"
#include "Platform/Linux/SndfileAudioFile.h"
#include "Platform/Linux/TempoStretch.h"
#include "Support/Foundation/MainThread.h"

#include <QObject>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>

namespace corvane {

namespace {

// What the server holds ahead: a pause corks and a seek flushes, so neither waits for it to play
// out. Not asked to adjust the device's latency to it, the server keeps the device's own (long)
// one and asks for more a few times a second, as it does for paplay.
constexpr pa_usec_t targetLatencyMicros = 1'000'000;
// How much room the server waits for before it asks again. Left to the server it asks every
// 20 ms, waking the stream's thread fifty times a second to write a sliver each time.
constexpr pa_usec_t refillMicros = 250'000;
// Input handed to SoundTouch at a time.
constexpr std::int64_t stretchChunk = 1024;

// Where played output frames stand in the queue's own frames: one mark per write.
struct Mark {
    std::int64_t output = 0;
    double source = 0;
};

std::int64_t steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The queue's frames heard as of the last write (or cork, flush or rate change), and how fast
// they move on from there: the position ten times a second without the loop's lock or a question
// to the stream.
struct Heard {
    bool running = false;
    double source = 0;
    std::int64_t at = 0;
    // Queue frames a second while playing; 0 while paused.
    double perSecond = 0;
    // What has been written: the position never runs past it.
    double limit = 0;

    double now(std::int64_t nanos) const {
        const double moved = perSecond * double(std::max<std::int64_t>(0, nanos - at)) / 1e9;
        return std::max(source, std::min(source + moved, limit));
    }
};

class PulseOutput final : public AudioOutput {
public:
    PulseOutput() : guard_(std::make_unique<QObject>()) {}
    ~PulseOutput() override {
        disconnect();
        guard_.reset();
    }

    std::expected<void, QString> start(const AudioFormat& format) override {
        disconnect();
        if (format.channels <= 0 || format.channels > int(PA_CHANNELS_MAX) || format.sampleRate <= 0 ||
            format.sampleRate > PA_RATE_MAX)
            return std::unexpected(QStringLiteral("The sound server cannot play this format"));
        auto connection = PulseConnection::open(QStringLiteral("Corvane"));
        if (!connection)
            return std::unexpected(pulseStatusText(connection.error()));
        connection_ = std::move(*connection);
        connection_->setOnBroken([this] { lostDevice(); });
        auto opened = openStream(format);
        if (!opened)
            disconnect();
        return opened;
    }

    void stop() override { disconnect(); }

    bool isRunning() const override {
        if (!connection_)
            return false;
        PulseConnection::Lock lock(*connection_);
        return running_;
    }

    void schedule(Buffer buffer) override {
        if (!connection_)
            return;
        PulseConnection::Lock lock(*connection_);
        queue_.push_back(std::move(buffer));
        fill();
    }

    void play() override { cork(false); }
    void pause() override { cork(true); }

    void clear() override {
        if (!connection_)
            return;
        PulseConnection::Lock lock(*connection_);
        resetQueue();
        if (stream_ && running_)
            if (pa_operation* op = pa_stream_flush(stream_, nullptr, nullptr))
                pa_operation_unref(op);
        noteHeard();
    }

    std::optional<std::int64_t> playerFrames() const override {
        if (!connection_)
            return std::nullopt;
        const std::lock_guard guard(heardMutex_);
        if (!heard_.running)
            return std::nullopt;
        return std::int64_t(heard_.now(steadyNanos()));
    }

    void setRate(float rate) override {
        if (!std::isfinite(rate) || rate <= 0)
            return;
        if (!connection_) {
            rate_ = rate;
            return;
        }
        PulseConnection::Lock lock(*connection_);
        const bool bypassChanges = (rate_ == 1) != (rate == 1);
        rate_ = rate;
        if (stretch_) {
            // Going from the stretch to plain copying (or back) drops what the stretch still holds.
            if (bypassChanges)
                stretch_->clear();
            stretch_->setTempo(rate);
        }
        noteHeard();
    }

    void setOnConfigurationChange(std::function<void()> handler) override { onChange_ = std::move(handler); }

private:
    std::expected<void, QString> openStream(const AudioFormat& format) {
        PulseConnection::Lock lock(*connection_);
        format_ = format;
        stretch_ = std::make_unique<TempoStretch>(format.channels, int(format.sampleRate));
        stretch_->setTempo(rate_);
        resetQueue();
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, std::uint32_t(format.sampleRate),
                                  std::uint8_t(format.channels)};
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
        stream_ = pa_stream_new_with_proplist(connection_->context(), "Call audio", &spec, nullptr, props);
        pa_proplist_free(props);
        if (!stream_)
            return failStart(pulseStatusText(connection_->lastError()));
        pa_stream_set_state_callback(stream_, &PulseOutput::streamChanged, this);
        pa_stream_set_write_callback(stream_, &PulseOutput::writable, this);
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = std::uint32_t(pa_usec_to_bytes(targetLatencyMicros, &spec));
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = std::uint32_t(pa_usec_to_bytes(refillMicros, &spec));
        attr.fragsize = std::uint32_t(-1);
        const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING |
                                             PA_STREAM_AUTO_TIMING_UPDATE);
        if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
            return failStart(QString::fromUtf8(pa_strerror(pa_context_errno(connection_->context()))));
        pa_stream_state_t state = PA_STREAM_UNCONNECTED;
        connection_->waitUntil([&] {
            state = pa_stream_get_state(stream_);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state) || connection_->isBroken();
        });
        if (state != PA_STREAM_READY) {
            return failStart(connection_->isBroken() ? pulseStatusText(connection_->lastError()) : QString());
        }
        running_ = true;
        // Fed on the server's requests, and whenever the queue, the cork or the rate changes.
        fill();
        noteHeard();
        return {};
    }

    std::expected<void, QString> failStart(const QString& text) {
        dropStream();
        return std::unexpected(text.isEmpty() ? QStringLiteral("The sound server did not open the stream")
                                              : text);
    }

    void disconnect() {
        if (!connection_)
            return;
        {
            PulseConnection::Lock lock(*connection_);
            dropStream();
            resetQueue();
            running_ = false;
            noteHeard();
        }
        connection_->setOnBroken(nullptr);
        connection_.reset();
        stretch_.reset();
    }

    void dropStream() {
        if (!stream_)
            return;
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }

    // With the lock held.
    void resetQueue() {
        queue_.clear();
        headUsed_ = 0;
        taken_ = 0;
        written_ = 0;
        marks_.assign(1, Mark{});
        lastEnd_.reset();
        finished_ = false;
        if (stretch_)
            stretch_->clear();
    }

    void cork(bool paused) {
        if (!connection_)
            return;
        PulseConnection::Lock lock(*connection_);
        playing_ = !paused;
        if (!stream_ || !running_)
            return;
        if (pa_operation* op = pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(op);
        if (!paused) {
            fill();
            if (pa_operation* op = pa_stream_trigger(stream_, nullptr, nullptr))
                pa_operation_unref(op);
        }
        noteHeard();
    }

    // With the lock held: where the queue is heard now, for the position ticks to move on from.
    void noteHeard() {
        Heard next;
        next.running = running_ && stream_;
        next.source = next.running ? playedSource() : 0;
        next.at = steadyNanos();
        next.perSecond = next.running && playing_ ? double(format_.sampleRate) * double(rate_) : 0;
        next.limit = std::max(next.source, marks_.back().source);
        const std::lock_guard guard(heardMutex_);
        heard_ = next;
    }

    // With the lock held: the queue's frames heard so far.
    double playedSource() const {
        pa_usec_t latency = 0;
        int negative = 0;
        std::int64_t heard = 0;
        if (stream_ && pa_stream_get_latency(stream_, &latency, &negative) == 0) {
            const auto pending = negative ? 0 : std::int64_t(double(latency) * format_.sampleRate / 1e6);
            heard = std::max<std::int64_t>(0, written_ - pending);
        }
        auto after = std::ranges::find_if(marks_, [&](const Mark& mark) { return mark.output >= heard; });
        if (after == marks_.end())
            return marks_.back().source;
        if (after == marks_.begin())
            return after->source;
        const Mark& before = *std::prev(after);
        const double span = double(after->output - before.output);
        return before.source + (after->source - before.source) * double(heard - before.output) / span;
    }

    // Takes up to `count` frames of the queue into `out`; completes the buffers used up, except
    // the last, which completes once it has been heard.
    std::int64_t take(float* out, std::int64_t count) {
        const int channels = format_.channels;
        std::int64_t got = 0;
        while (got < count && !queue_.empty()) {
            Buffer& head = queue_.front();
            const auto size = std::int64_t(head.samples.size()) / channels;
            const auto step = std::min(count - got, size - headUsed_);
            std::copy_n(head.samples.data() + headUsed_ * channels, step * channels, out + got * channels);
            headUsed_ += step;
            got += step;
            if (headUsed_ >= size) {
                taken_ += size;
                if (head.last) {
                    lastEnd_ = double(taken_);
                    lastCompletion_ = std::move(head.completion);
                } else {
                    post(std::move(head.completion));
                }
                queue_.pop_front();
                headUsed_ = 0;
            }
        }
        return got;
    }

    std::int64_t queuedTaken() const { return taken_ + headUsed_; }

    // With the lock held: writes what the server asks for.
    void fill() {
        if (!stream_ || !running_)
            return;
        const std::size_t frameBytes = sizeof(float) * std::size_t(format_.channels);
        const std::size_t wanted = pa_stream_writable_size(stream_);
        if (wanted == std::size_t(-1) || wanted < frameBytes)
            return;
        const auto frames = std::int64_t(wanted / frameBytes);
        std::vector<float> out(std::size_t(frames) * std::size_t(format_.channels), 0.0F);
        std::int64_t produced = 0;
        double source = marks_.back().source;
        if (rate_ == 1) {
            produced = take(out.data(), frames);
            source = double(queuedTaken());
        } else {
            std::vector<float> chunk(std::size_t(stretchChunk) * std::size_t(format_.channels));
            while (produced < frames) {
                produced += stretch_->pull(out.data() + produced * format_.channels, frames - produced);
                if (produced >= frames)
                    break;
                const auto got = take(chunk.data(), stretchChunk);
                if (got > 0) {
                    stretch_->push(chunk.data(), got);
                } else if (lastEnd_ && !finished_) {
                    stretch_->finish();
                    finished_ = true;
                } else {
                    break;
                }
            }
            source = std::max(source, double(queuedTaken()) - stretch_->backlog());
        }
        // Silence keeps the stream moving while playing past the end; a paused stream waits.
        if (produced < frames && !playing_)
            out.resize(std::size_t(produced) * std::size_t(format_.channels));
        const auto count = std::int64_t(out.size()) / format_.channels;
        if (count == 0)
            return;
        pa_stream_write(stream_, out.data(), out.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
        written_ += count;
        marks_.push_back({written_, source});
        // Marks behind what has been heard are no longer needed.
        const double heard = playedSource();
        while (marks_.size() > 2 && marks_[1].source <= heard && marks_[1].output < written_ - count)
            marks_.pop_front();
        if (lastEnd_ && lastCompletion_ && heard >= *lastEnd_ - 1)
            post(std::move(lastCompletion_));
        noteHeard();
    }

    void post(std::function<void()> completion) {
        if (completion)
            MainThread::post(guard_.get(), std::move(completion));
    }

    // On the loop thread.
    // Both the stream and the connection may report one loss: it is told once.
    void lostDevice() {
        if (!running_)
            return;
        running_ = false;
        noteHeard();
        MainThread::post(guard_.get(), [this] {
            disconnect();
            if (onChange_)
                onChange_();
        });
    }

    static void writable(pa_stream*, size_t, void* self) { static_cast<PulseOutput*>(self)->fill(); }

    static void streamChanged(pa_stream* stream, void* context) {
        auto* self = static_cast<PulseOutput*>(context);
        const auto state = pa_stream_get_state(stream);
        if (!PA_STREAM_IS_GOOD(state))
            self->lostDevice();
        pa_threaded_mainloop_signal(self->connection_->loop(), 0);
    }

    std::unique_ptr<QObject> guard_;
    std::function<void()> onChange_;
    std::unique_ptr<PulseConnection> connection_;
    // Everything below: under the connection's lock.
    pa_stream* stream_ = nullptr;
    AudioFormat format_;
    std::unique_ptr<TempoStretch> stretch_;
    float rate_ = 1;
    bool running_ = false;
    bool playing_ = false;
    std::deque<Buffer> queue_;
    std::int64_t headUsed_ = 0;
    std::int64_t taken_ = 0;
    std::int64_t written_ = 0;
    std::deque<Mark> marks_{Mark{}};
    std::optional<double> lastEnd_;
    std::function<void()> lastCompletion_;
    bool finished_ = false;
    // Apart from the lock above: the main thread reads it at every position tick.
    mutable std::mutex heardMutex_;
    Heard heard_;
};

} // namespace

std::expected<std::unique_ptr<AudioFile>, QString> PulseAudioEngine::openFile(const QString& path) {
    return SndfileAudioFile::open(path);
}

std::unique_ptr<AudioOutput> PulseAudioEngine::makeOutput() {
    return std::make_unique<PulseOutput>();
}

std::unique_ptr<AudioEngine> AudioEngine::system() {
    return std::make_unique<PulseAudioEngine>();
}

} // namespace corvane
