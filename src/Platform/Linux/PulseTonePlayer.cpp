#include "Platform/Linux/PulseTonePlayer.h"

#include "Platform/WaveData.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <cstring>

namespace corvane {

namespace {

constexpr pa_usec_t connectLimitMicros = 3 * PA_USEC_PER_SEC;

// The connection and stream of one sound, driven by its own threaded main loop.
class PulseTonePlayback final : public TonePlayback {
public:
    explicit PulseTonePlayback(WaveData wave) : wave_(std::move(wave)) {}

    ~PulseTonePlayback() override {
        if (!loop_)
            return;
        pa_threaded_mainloop_stop(loop_);
        if (stream_) {
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_threaded_mainloop_free(loop_);
    }

    std::expected<void, QString> connect() {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_)
            return std::unexpected(QStringLiteral("The sound server's event loop could not be made"));
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Corvane");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "dev.tavlo.corvane");
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
        context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Corvane", props);
        pa_proplist_free(props);
        if (!context_)
            return std::unexpected(QStringLiteral("The sound server connection could not be made"));
        pa_context_set_state_callback(context_, &PulseTonePlayback::contextChanged, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return std::unexpected(errorText());
        if (pa_threaded_mainloop_start(loop_) < 0)
            return std::unexpected(QStringLiteral("The sound server's event loop could not be started"));
        pa_threaded_mainloop_lock(loop_);
        // A server that accepts but never answers wakes the wait through this event.
        pa_time_event* limit = pa_context_rttime_new(context_, pa_rtclock_now() + connectLimitMicros,
                                                     &PulseTonePlayback::limitReached, this);
        pa_context_state_t state = pa_context_get_state(context_);
        while (state != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state) && !limitReached_) {
            pa_threaded_mainloop_wait(loop_);
            state = pa_context_get_state(context_);
        }
        if (limit)
            pa_threaded_mainloop_get_api(loop_)->time_free(limit);
        std::expected<void, QString> result;
        if (state != PA_CONTEXT_READY)
            result = std::unexpected(
                PA_CONTEXT_IS_GOOD(state) ? QStringLiteral("The sound server did not answer") : errorText());
        pa_threaded_mainloop_unlock(loop_);
        return result;
    }

    void setVolume(float volume) override { volume_ = std::clamp(volume, 0.0f, 1.0f); }

    void play() override {
        pa_threaded_mainloop_lock(loop_);
        dropStream();
        offset_ = 0;
        const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, wave_.sampleRate, std::uint8_t(wave_.channels)};
        stream_ = pa_stream_new(context_, "Corvane audio check", &sampleFormat, nullptr);
        if (stream_) {
            pa_stream_set_write_callback(stream_, &PulseTonePlayback::writable, this);
            pa_cvolume volume;
            pa_cvolume_set(&volume, sampleFormat.channels, pa_sw_volume_from_linear(volume_));
            if (pa_stream_connect_playback(stream_, nullptr, nullptr, PA_STREAM_NOFLAGS, &volume, nullptr) <
                0)
                dropStream();
        }
        pa_threaded_mainloop_unlock(loop_);
    }

    void stop() override {
        if (!loop_)
            return;
        pa_threaded_mainloop_lock(loop_);
        dropStream();
        pa_threaded_mainloop_unlock(loop_);
    }

private:
    QString errorText() const {
        const int code = context_ ? pa_context_errno(context_) : PA_ERR_UNKNOWN;
        return QString::fromUtf8(pa_strerror(code));
    }

    void dropStream() {
        if (!stream_)
            return;
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }

    static void limitReached(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* context) {
        auto* self = static_cast<PulseTonePlayback*>(context);
        self->limitReached_ = true;
        pa_threaded_mainloop_signal(self->loop_, 0);
    }

    static void contextChanged(pa_context*, void* self) {
        pa_threaded_mainloop_signal(static_cast<PulseTonePlayback*>(self)->loop_, 0);
    }

    // On the loop's thread: hands over what the server asks for; the stream plays out and stays
    // connected (silent) until the sound is stopped or dropped.
    static void writable(pa_stream* stream, size_t bytes, void* context) {
        auto* self = static_cast<PulseTonePlayback*>(context);
        const std::size_t total = self->wave_.samples.size() * sizeof(std::int16_t);
        const std::size_t remaining = total - std::min(total, self->offset_);
        const std::size_t count = std::min(bytes, remaining);
        if (count == 0)
            return;
        const auto* data = reinterpret_cast<const char*>(self->wave_.samples.data()) + self->offset_;
        pa_stream_write(stream, data, count, nullptr, 0, PA_SEEK_RELATIVE);
        self->offset_ += count;
    }

    WaveData wave_;
    float volume_ = 1.0f;
    std::size_t offset_ = 0;
    bool limitReached_ = false;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
};

} // namespace

std::expected<std::unique_ptr<TonePlayback>, QString> PulseTonePlayer::load(const QByteArray& bytes) {
    auto wave = WaveData::parse(bytes);
    if (!wave)
        return std::unexpected(wave.error());
    if (wave->channels > PA_CHANNELS_MAX || wave->sampleRate > PA_RATE_MAX)
        return std::unexpected(QStringLiteral("The sound's format is not supported by the sound server"));
    auto playback = std::make_unique<PulseTonePlayback>(std::move(*wave));
    if (auto connected = playback->connect(); !connected)
        return std::unexpected(connected.error());
    return playback;
}

} // namespace corvane
