#include "Platform/Linux/PulseTap.h"

#include "Platform/Linux/PulseConnection.h"
#include "Platform/Linux/PulseHandles.h"
#include "Platform/Linux/PulseRecordStream.h"
#include "Platform/Linux/PulseSnapshot.h"

#include <algorithm>
#include <cmath>

namespace corvane {

using namespace std::chrono_literals;

namespace {
// The mix is delivered as fragments arrive, and waits for late fragments a little more than one.
// While none arrives (nothing plays) a timer delivers it, a little later than the next fragment
// would have come, so that it never wakes the loop while fragments flow.
constexpr pa_usec_t tickInterval = PulseRecordStream::fragmentMicros + 100'000;
constexpr double fragmentSeconds = double(PulseRecordStream::fragmentMicros) / 1e6;
constexpr double mixDelaySeconds = 2 * fragmentSeconds + 0.05;
// A stream whose buffers drift this far from where they belong is placed anew (after a stall).
constexpr double realignSeconds = fragmentSeconds + 0.1;
constexpr double maxAheadSeconds = 5;
// A sink input whose monitor keeps dying is given up rather than reopened forever.
constexpr int maxRestarts = 3;
// PulseAudio 16 now and then starts a monitor that never delivers, mostly one attached just after
// its sink input appeared; one opened a little later works. An uncorked sink input keeps its monitor
// fed (with silence, when the app writes nothing), so a silent monitor is reopened until it works.
constexpr double stallSeconds = 2.5 * fragmentSeconds;
constexpr int maxStallRestarts = 40;
} // namespace

PulseTap::PulseTap(AudioTapTarget target) : target_(std::move(target)) {}

std::expected<std::unique_ptr<PulseTap>, AudioStatus> PulseTap::create(const AudioTapTarget& target) {
    auto connection = PulseConnection::open(QStringLiteral("Corvane call capture"), 2s);
    if (!connection)
        return std::unexpected(connection.error());
    std::unique_ptr<PulseTap> tap(new PulseTap(target));
    tap->connection_ = std::move(*connection);
    PulseConnection& c = *tap->connection_;
    PulseConnection::Lock lock(c);
    c.setOnBroken([t = tap.get()] {
        if (auto ended = std::move(t->ended_)) {
            t->ended_ = nullptr;
            t->output_ = nullptr;
            ended(t->connection_->lastError());
        }
    });
    pa_context_set_subscribe_callback(
        c.context(),
        [](pa_context*, pa_subscription_event_type_t, std::uint32_t, void* self) {
            static_cast<PulseTap*>(self)->refresh();
        },
        tap.get());
    const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SINK);
    if (!c.wait(pa_context_subscribe(c.context(), mask, &PulseConnection::signalSuccess, &c)))
        return std::unexpected(c.lastError());
    tap->refresh();
    if (!c.waitUntil([&] { return tap->firstReconcileDone_; }))
        return std::unexpected(c.isBroken() ? c.lastError() : PA_ERR_TIMEOUT);
    tap->startTime_ = monotonicNanos();
    tap->timer_ = pa_context_rttime_new(
        c.context(), pa_rtclock_now() + tickInterval,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            static_cast<PulseTap*>(self)->tick();
        },
        tap.get());
    return tap;
}

PulseTap::~PulseTap() {
    if (!connection_)
        return;
    {
        PulseConnection::Lock lock(*connection_);
        // The loop runs on until the connection closes: a server event or a snapshot arriving
        // meanwhile must not open monitors that would outlive the loop.
        closing_ = true;
        pa_context_set_subscribe_callback(connection_->context(), nullptr, nullptr);
        connection_->setOnBroken(nullptr);
        if (timer_)
            pa_threaded_mainloop_get_api(connection_->loop())->time_free(timer_);
        followers_.clear();
    }
    connection_.reset();
}

void PulseTap::setOutput(Output output, Ended ended) {
    PulseConnection::Lock lock(*connection_);
    if (connection_->isBroken()) {
        // Gone already: say so at once rather than never.
        if (ended)
            ended(connection_->lastError());
        return;
    }
    output_ = std::move(output);
    ended_ = std::move(ended);
}

std::vector<std::uint32_t> PulseTap::recordedSinkInputs() const {
    PulseConnection::Lock lock(*connection_);
    std::vector<std::uint32_t> indexes;
    for (const auto& [key, follower] : followers_)
        if (follower.source.sinkInput != PA_INVALID_INDEX)
            indexes.push_back(follower.source.sinkInput);
    return indexes;
}

bool PulseTap::wanted(const PulseStream& sinkInput) const {
    if (sinkInput.processKey.isEmpty())
        return false;
    const AudioProcessId process = PulseHandles::forName("process:" + sinkInput.processKey);
    const bool listed =
        std::find(target_.processes.begin(), target_.processes.end(), process) != target_.processes.end();
    return target_.kind == AudioTapTarget::Kind::mixdown ? listed : !listed;
}

void PulseTap::refresh() {
    if (closing_)
        return;
    if (refreshing_) {
        dirty_ = true;
        return;
    }
    refreshing_ = true;
    readPulseSnapshot(*connection_, true, [this](std::shared_ptr<PulseSnapshot> snapshot) {
        refreshing_ = false;
        if (closing_)
            return;
        if (dirty_) {
            dirty_ = false;
            refresh();
            return;
        }
        if (snapshot)
            reconcile(*snapshot);
        firstReconcileDone_ = true;
        connection_->signal();
    });
}

std::vector<PulseTap::Source> PulseTap::sources(const PulseSnapshot& snapshot) const {
    std::vector<Source> found;
    if (target_.kind == AudioTapTarget::Kind::globalExcluding && target_.processes.empty()) {
        for (const auto& sink : snapshot.sinks)
            found.push_back({(std::uint64_t(1) << 32) | sink.index, sink.index, PA_INVALID_INDEX,
                             sink.monitorSourceName, sink.spec, sink.channelMap, false});
        return found;
    }
    for (const auto& sinkInput : snapshot.sinkInputs) {
        const PulseSink* sink = snapshot.sink(sinkInput.device);
        if (sink && wanted(sinkInput))
            found.push_back({sinkInput.index, sink->index, sinkInput.index, sink->monitorSourceName,
                             sinkInput.spec, sinkInput.channelMap, sinkInput.corked});
    }
    return found;
}

void PulseTap::reconcile(const PulseSnapshot& snapshot) {
    const std::vector<Source> current = sources(snapshot);
    auto find = [&](std::uint64_t key) {
        return std::find_if(current.begin(), current.end(), [&](const Source& s) { return s.key == key; });
    };
    // Let go of monitors whose sink input is gone or moved to another sink, or whose stream ended.
    for (auto it = followers_.begin(); it != followers_.end();) {
        const auto now = find(it->first);
        if (now == current.end() || now->sink != it->second.source.sink || it->second.stream->hasEnded()) {
            it = followers_.erase(it);
        } else {
            it->second.source.corked = now->corked;
            ++it;
        }
    }
    for (const auto& source : current)
        if (!followers_.count(source.key) && restarts_[source.key] < maxRestarts)
            follow(source);
    // Forget the counts of what is gone for good.
    for (auto* counts : {&restarts_, &stalls_})
        for (auto it = counts->begin(); it != counts->end();)
            it = find(it->first) != current.end() ? std::next(it) : counts->erase(it);
}

void PulseTap::follow(const Source& source) {
    PulseRecordStream::Options options;
    options.name = QStringLiteral("Corvane call capture");
    options.source = source.monitor;
    options.monitorSinkInput = source.sinkInput;
    // Mono at our own rate, so streams mix sample by sample; the server downmixes.
    options.spec = source.spec;
    options.spec.rate = std::uint32_t(sampleRate);
    options.spec.channels = 1;
    pa_channel_map_init_mono(&options.channelMap);
    // A monitor's latency report is far off while it starts; arrival times keep the streams of one
    // mix aligned with each other, which is what matters here.
    options.timedByArrival = true;
    const std::uint64_t key = source.key;
    auto stream = PulseRecordStream::connect(
        *connection_, options,
        [this, key](const float* samples, std::uint32_t frames, std::int64_t hostTime, bool) {
            consume(key, samples, frames, hostTime);
        },
        [this, key](AudioStatus) {
            // A killed monitor is normal when its stream ends; look again for what to follow.
            ++restarts_[key];
            refresh();
        });
    if (stream)
        followers_[key] = Follower{std::move(*stream), source, -1, monotonicNanos()};
}

std::int64_t PulseTap::positionAt(std::int64_t hostTime) const {
    return std::int64_t(std::floor(double(hostTime - startTime_) * sampleRate / 1e9));
}

void PulseTap::consume(std::uint64_t key, const float* samples, std::uint32_t frames, std::int64_t hostTime) {
    auto it = followers_.find(key);
    if (it == followers_.end() || startTime_ == 0)
        return;
    Follower& follower = it->second;
    follower.heardAt = monotonicNanos();
    stalls_.erase(key);
    const std::int64_t expected = positionAt(hostTime);
    if (follower.next < 0 || std::llabs(expected - follower.next) > std::int64_t(realignSeconds * sampleRate))
        follower.next = expected;
    // Late for its place (a burst the server held back): keep the sound, a moment later than it was.
    follower.next = std::max(follower.next, flushed_);
    const std::int64_t limit = flushed_ + std::int64_t(maxAheadSeconds * sampleRate);
    // The part of the buffer that lands between what was delivered and the limit.
    const std::int64_t from = std::clamp<std::int64_t>(flushed_ - follower.next, 0, frames);
    const std::int64_t to = std::clamp<std::int64_t>(limit - follower.next, from, frames);
    if (samples && to > from) {
        const auto end = std::size_t(follower.next + to - flushed_);
        if (mix_.size() < end)
            mix_.resize(end, 0.0f);
        float* into = mix_.data() + (follower.next + from - flushed_);
        for (std::int64_t f = from; f < to; ++f)
            into[f - from] += samples[f];
    }
    follower.next += frames;
    tick();
}

void PulseTap::tick() {
    const std::int64_t now = monotonicNanos();
    bool stalled = false;
    for (auto it = followers_.begin(); it != followers_.end();) {
        const Follower& f = it->second;
        // A sink's own monitor goes quiet with the sink (PipeWire suspends idle sinks): never stalled.
        const bool wholeSink = f.source.sinkInput == PA_INVALID_INDEX;
        if (!wholeSink && !f.source.corked && now - f.heardAt > std::int64_t(stallSeconds * 1e9) &&
            stalls_[it->first] < maxStallRestarts) {
            ++stalls_[it->first];
            it = followers_.erase(it);
            stalled = true;
        } else {
            ++it;
        }
    }
    if (stalled)
        refresh();
    const std::int64_t target = positionAt(now) - std::int64_t(mixDelaySeconds * sampleRate);
    if (target > flushed_) {
        // After a stall the loop delivers at most a second at once; what is older is dropped.
        const std::int64_t from = std::max(flushed_, target - std::int64_t(sampleRate));
        const auto skipped = std::size_t(std::min<std::int64_t>(from - flushed_, std::int64_t(mix_.size())));
        mix_.erase(mix_.begin(), mix_.begin() + std::ptrdiff_t(skipped));
        const auto count = std::size_t(target - from);
        if (mix_.size() < count)
            mix_.resize(count, 0.0f);
        if (output_)
            output_(mix_.data(), std::uint32_t(count),
                    startTime_ + std::int64_t(double(from) * 1e9 / sampleRate));
        mix_.erase(mix_.begin(), mix_.begin() + std::ptrdiff_t(count));
        flushed_ = target;
    }
    pa_context_rttime_restart(connection_->context(), timer_, pa_rtclock_now() + tickInterval);
}

} // namespace corvane
