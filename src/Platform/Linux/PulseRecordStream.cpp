#include "Platform/Linux/PulseRecordStream.h"

#include "Platform/Linux/PulseConnection.h"

#include <algorithm>

namespace corvane {

PulseRecordStream::PulseRecordStream(PulseConnection& connection, Options options, Consumer consumer,
                                     Ended ended)
    : connection_(connection), options_(std::move(options)), consumer_(std::move(consumer)),
      ended_(std::move(ended)) {}

std::expected<std::unique_ptr<PulseRecordStream>, AudioStatus>
PulseRecordStream::connect(PulseConnection& connection, Options options, Consumer consumer, Ended ended) {
    options.spec.format = PA_SAMPLE_FLOAT32NE;
    if (!pa_sample_spec_valid(&options.spec))
        return std::unexpected(PA_ERR_INVALID);
    const bool mapValid =
        pa_channel_map_valid(&options.channelMap) && options.channelMap.channels == options.spec.channels;
    std::unique_ptr<PulseRecordStream> stream(
        new PulseRecordStream(connection, std::move(options), std::move(consumer), std::move(ended)));
    const Options& o = stream->options_;
    pa_proplist* properties = pa_proplist_new();
    // PipeWire adds channels up when it downmixes; normalized, it averages them, as PulseAudio does.
    pa_proplist_sets(properties, "channelmix.normalize", "true");
    stream->stream_ = pa_stream_new_with_proplist(connection.context(), o.name.toUtf8().constData(), &o.spec,
                                                  mapValid ? &o.channelMap : nullptr, properties);
    pa_proplist_free(properties);
    if (!stream->stream_)
        return std::unexpected(pa_context_errno(connection.context()));
    pa_stream_set_state_callback(stream->stream_, &PulseRecordStream::stateChanged, stream.get());
    pa_stream_set_read_callback(stream->stream_, &PulseRecordStream::readable, stream.get());
    if (o.monitorSinkInput != PA_INVALID_INDEX &&
        pa_stream_set_monitor_stream(stream->stream_, o.monitorSinkInput) < 0)
        return std::unexpected(pa_context_errno(connection.context()));

    pa_buffer_attr attributes;
    attributes.maxlength = std::uint32_t(-1);
    attributes.tlength = attributes.prebuf = attributes.minreq = std::uint32_t(-1);
    attributes.fragsize = std::uint32_t(pa_usec_to_bytes(fragmentMicros, &o.spec));
    // Never moved: when what it records ends, a moved stream would go on recording other audio.
    auto flags = pa_stream_flags_t(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
    // Only the latency report needs the server's timing, which costs a round trip now and then.
    if (!o.timedByArrival)
        flags = pa_stream_flags_t(flags | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    const QByteArray source = o.source.toUtf8();
    if (pa_stream_connect_record(stream->stream_, source.isEmpty() ? nullptr : source.constData(),
                                 &attributes, flags) < 0)
        return std::unexpected(pa_context_errno(connection.context()));
    return stream;
}

PulseRecordStream::~PulseRecordStream() {
    if (!stream_)
        return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)))
        pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
}

AudioStatus PulseRecordStream::waitUntilReady() {
    connection_.waitUntil([&] { return pa_stream_get_state(stream_) != PA_STREAM_CREATING; });
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    if (state == PA_STREAM_READY)
        return audioNoError;
    if (state == PA_STREAM_CREATING)
        return PA_ERR_TIMEOUT;
    const int error = pa_context_errno(connection_.context());
    return error != 0 ? error : PA_ERR_UNKNOWN;
}

void PulseRecordStream::stateChanged(pa_stream* stream, void* self) {
    auto* s = static_cast<PulseRecordStream*>(self);
    const auto state = pa_stream_get_state(stream);
    if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && s->ended_) {
        const int error = pa_context_errno(s->connection_.context());
        auto ended = std::move(s->ended_);
        s->ended_ = nullptr;
        ended(error != 0 ? error : PA_ERR_KILLED);
    }
    s->connection_.signal();
}

void PulseRecordStream::readable(pa_stream* stream, std::size_t readableBytes, void* self) {
    auto* s = static_cast<PulseRecordStream*>(self);
    // A source posts what it has as it has it (a monitor, at its sink's pace), whatever fragment
    // was asked for: what arrives waits here until a fragment is together.
    if (readableBytes < pa_usec_to_bytes(fragmentMicros, &s->options_.spec))
        return;
    s->deliver(stream, readableBytes);
}

void PulseRecordStream::deliverPending() {
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)))
        if (const std::size_t bytes = pa_stream_readable_size(stream_); bytes != std::size_t(-1) && bytes > 0)
            deliver(stream_, bytes);
}

void PulseRecordStream::deliver(pa_stream* stream, std::size_t readableBytes) {
    // Each libpulse call checks for a fork with getpid(): a buffer costs as few calls as it can.
    const std::size_t frameBytes = pa_frame_size(&options_.spec);
    const double rate = options_.spec.rate;
    std::int64_t hostTime = monotonicNanos();
    bool timed = true;
    if (options_.timedByArrival) {
        // What waits to be read ends now.
        hostTime -= std::int64_t(double(readableBytes / frameBytes) * 1e9 / rate);
    } else {
        // The first frame waiting to be read was captured `latency` ago.
        pa_usec_t latency = 0;
        int negative = 0;
        timed = pa_stream_get_latency(stream, &latency, &negative) == 0;
        if (timed && !negative)
            hostTime -= std::int64_t(latency) * 1000;
    }
    // The server's chunks (one memblock each, a few milliseconds of audio) go out as one buffer;
    // a hole the server reports is silence in it.
    gathered_.clear();
    for (std::size_t left = readableBytes; left > 0;) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            break;
        const std::size_t samples = bytes / frameBytes * options_.spec.channels;
        if (data) {
            const auto* from = static_cast<const float*>(data);
            gathered_.insert(gathered_.end(), from, from + samples);
        } else {
            gathered_.resize(gathered_.size() + samples, 0.0f);
        }
        pa_stream_drop(stream);
        left -= std::min(left, bytes);
    }
    const auto frames = std::uint32_t(gathered_.size() / std::max<std::uint32_t>(1, options_.spec.channels));
    if (frames > 0 && consumer_)
        consumer_(gathered_.data(), frames, hostTime, timed);
}

} // namespace corvane
