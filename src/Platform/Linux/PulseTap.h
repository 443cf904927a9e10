#pragma once

// A tap: one monitor stream per sink input of the target's processes, each on the monitor of the
// sink it plays on, mono from the server and mixed here. It follows sink inputs that appear, vanish
// or move while it runs, and delivers the mix continuously, silence included, at a fixed rate. A tap of
// everything (excluding nothing) records every sink's monitor instead, so that it also hears sounds too short
// for a monitor of their own to start in time (the audio check's tone).

#include "Platform/AudioSystem.h"
#include "Platform/Linux/PulseRecordStream.h"

#include <pulse/pulseaudio.h>

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace corvane {

class PulseConnection;
struct PulseSnapshot;

class PulseTap {
public:
    static constexpr double sampleRate = PulseRecordStream::captureRate;

    // Mono frames and the capture time of the first; on the tap's loop thread.
    using Output =
        std::function<void(const float* samples, std::uint32_t frames, std::int64_t hostTimeNanos)>;
    // The server went away; the tap delivers nothing more.
    using Ended = std::function<void(AudioStatus)>;

    static std::expected<std::unique_ptr<PulseTap>, AudioStatus> create(const AudioTapTarget& target);
    ~PulseTap();

    PulseTap(const PulseTap&) = delete;
    PulseTap& operator=(const PulseTap&) = delete;

    // Where the mix goes; empty to drop it. Safe from any thread but the tap's own.
    void setOutput(Output output, Ended ended);
    // The sink inputs being recorded now.
    std::vector<std::uint32_t> recordedSinkInputs() const;

private:
    // What to record: one sink input on its sink's monitor, or a whole sink's monitor. Keys tell them
    // apart: a sink input's index, or a sink's index above 2^32.
    struct Source {
        std::uint64_t key = 0;
        std::uint32_t sink = PA_INVALID_INDEX;
        std::uint32_t sinkInput = PA_INVALID_INDEX;
        QString monitor;
        pa_sample_spec spec{};
        pa_channel_map channelMap{};
        bool corked = false;
    };
    struct Follower {
        std::unique_ptr<PulseRecordStream> stream;
        Source source;
        std::int64_t next = -1;   // the mix position of its next frame
        std::int64_t heardAt = 0; // when it last delivered, or was opened
    };

    explicit PulseTap(AudioTapTarget target);
    bool wanted(const struct PulseStream& sinkInput) const;
    std::vector<Source> sources(const PulseSnapshot& snapshot) const;
    void refresh();
    void reconcile(const PulseSnapshot& snapshot);
    void follow(const Source& source);
    void consume(std::uint64_t key, const float* samples, std::uint32_t frames, std::int64_t hostTime);
    void tick();
    std::int64_t positionAt(std::int64_t hostTime) const;

    AudioTapTarget target_;
    std::unique_ptr<PulseConnection> connection_;
    // Touched on the loop thread, or under the loop's lock.
    std::map<std::uint64_t, Follower> followers_;
    std::map<std::uint64_t, int> restarts_;
    std::map<std::uint64_t, int> stalls_;
    Output output_;
    Ended ended_;
    pa_time_event* timer_ = nullptr;
    bool refreshing_ = false;
    bool dirty_ = false;
    bool firstReconcileDone_ = false;
    bool closing_ = false;
    std::int64_t startTime_ = 0;
    std::int64_t flushed_ = 0; // mix position up to which the mix was delivered
    std::vector<float> mix_;   // positions flushed_ ... flushed_ + size
};

} // namespace corvane
