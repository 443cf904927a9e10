#pragma once

// One record stream: a source (the microphone), or the monitor of one sink input. Float samples
// in the channels and rate asked for, which the server converts to.

#include "Platform/AudioSystemError.h"

#include <QString>

#include <pulse/pulseaudio.h>

#include <expected>
#include <functional>
#include <memory>
#include <vector>

namespace corvane {

class PulseConnection;

class PulseRecordStream {
public:
    // How much audio the server hands over at once. Every fragment wakes this process and the
    // server; nothing downstream needs finer time (the meters replay slices of each buffer), and a
    // killed recorder loses little more than one fragment.
    static constexpr pa_usec_t fragmentMicros = 200'000;
    // Every recording is taken as the tracks are written, 16 kHz mono: the server resamples and
    // downmixes (averaging the channels, as PipeWire does when asked to normalize), so that a
    // buffer arrives a sixth of the size and nothing here resamples it.
    static constexpr std::uint32_t captureRate = 16000;

    struct Options {
        QString name;                                      // the stream's media name
        QString source;                                    // the source to record, by name
        std::uint32_t monitorSinkInput = PA_INVALID_INDEX; // record only this sink input
        pa_sample_spec spec{};                             // float32le is forced
        pa_channel_map channelMap{};
        // Date buffers by when they arrive instead of by the server's latency report.
        bool timedByArrival = false;
    };
    // Interleaved frames; `samples` is null for a hole (frames of silence the server reports), and
    // `hostTimeNanos` is the capture time of the first frame. On the loop thread.
    using Consumer = std::function<void(const float* samples, std::uint32_t frames,
                                        std::int64_t hostTimeNanos, bool hostTimeValid)>;
    // The stream ended without being asked: its source or sink input vanished, or the server went.
    using Ended = std::function<void(AudioStatus)>;

    // With the connection's lock held (or on its loop thread): creates and connects the stream; it
    // becomes ready asynchronously.
    static std::expected<std::unique_ptr<PulseRecordStream>, AudioStatus>
    connect(PulseConnection& connection, Options options, Consumer consumer, Ended ended);
    // Off the loop thread with the lock held: waits until the stream records, or failed.
    AudioStatus waitUntilReady();
    // With the lock held (or on the loop thread).
    ~PulseRecordStream();

    PulseRecordStream(const PulseRecordStream&) = delete;
    PulseRecordStream& operator=(const PulseRecordStream&) = delete;

    // With the lock held: hands over what waits to be read, even less than a fragment (a stop
    // keeps the last moments).
    void deliverPending();

    std::uint32_t channels() const { return options_.spec.channels; }
    std::uint32_t monitorSinkInput() const { return options_.monitorSinkInput; }
    bool hasEnded() const { return ended_ == nullptr; }

private:
    PulseRecordStream(PulseConnection& connection, Options options, Consumer consumer, Ended ended);
    static void stateChanged(pa_stream* stream, void* self);
    static void readable(pa_stream* stream, std::size_t bytes, void* self);
    void deliver(pa_stream* stream, std::size_t readableBytes);

    PulseConnection& connection_;
    Options options_;
    Consumer consumer_;
    Ended ended_;
    pa_stream* stream_ = nullptr;
    std::vector<float> gathered_;
};

} // namespace corvane
