#include "Platform/Linux/PulseAudioSystem.h"

#include "Platform/Linux/PulseConnection.h"
#include "Platform/Linux/PulseHandles.h"
#include "Platform/Linux/PulseProcessModel.h"
#include "Platform/Linux/PulseRecordStream.h"
#include "Platform/Linux/PulseTap.h"
#include "Support/Foundation/SerialQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <set>

namespace corvane {

using namespace std::chrono_literals;

// Listeners live here, apart from the system, so that a notice still in the main thread's queue
// after the system is gone finds nothing to call.
struct PulseListenerHub {
    struct Entry {
        bool forList = false;
        AudioProcessId process = noAudioObject;
        std::shared_ptr<std::function<void()>> call;
    };

    std::mutex mutex;
    AudioListenerId lastID = 0;
    std::map<AudioListenerId, Entry> entries;
    // Changes not yet delivered; bursts from the server become one delivery.
    bool posted = false;
    bool listChanged = false;
    std::set<AudioProcessId> stateChanged;

    void note(const PulseProcessChanges& changes, const std::weak_ptr<PulseListenerHub>& self) {
        {
            std::lock_guard lock(mutex);
            listChanged = listChanged || changes.listChanged;
            stateChanged.insert(changes.stateChanged.begin(), changes.stateChanged.end());
            if (posted)
                return;
            posted = true;
        }
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [self] {
                    if (auto hub = self.lock())
                        hub->deliver();
                },
                Qt::QueuedConnection);
    }

    void deliver() {
        std::vector<std::pair<AudioListenerId, std::shared_ptr<std::function<void()>>>> due;
        {
            std::lock_guard lock(mutex);
            for (const auto& [id, entry] : entries)
                if ((entry.forList && listChanged) || (!entry.forList && stateChanged.count(entry.process)))
                    due.emplace_back(id, entry.call);
            posted = false;
            listChanged = false;
            stateChanged.clear();
        }
        for (const auto& [id, call] : due) {
            {
                // An earlier listener may have removed this one.
                std::lock_guard lock(mutex);
                if (!entries.count(id))
                    continue;
            }
            (*call)();
        }
    }
};

// What one installed input needs on the loop thread and on the receiving queue.
struct PulseInputState {
    // With an arrival callback, buffers that follow each other are joined for the queue up to
    // this much audio, so that a server handing over pieces of a fragment wakes the queue's thread
    // once per fragment. No more: what waits here is lost if the process dies.
    static constexpr double joinedSeconds = 0.2;
    // A buffer that starts this far from where the joined ones end starts a buffer of its own, so
    // that the receiver sees the gap.
    static constexpr std::int64_t joinToleranceNanos = 100'000'000;

    SerialQueue* queue = nullptr;
    AudioInputCallback callback;
    AudioInputCallback arrival;
    AudioStreamFormat format;
    std::atomic<bool> delivering{false}; // new buffers are taken, between start and stop
    std::atomic<bool> installed{true};   // what was handed to the queue still reaches the callback

    // On the loop thread (or, once its output is cut, on the thread that stops the input).
    std::vector<float> joined;
    std::int64_t joinedHostTime = 0;
    bool joinedValid = true;

    std::uint32_t joinedFrames() const {
        return std::uint32_t(joined.size() / std::max<std::uint32_t>(1, format.channels));
    }

    void post(const float* samples, std::uint32_t frames, std::int64_t hostTime, bool hostTimeValid,
              const std::shared_ptr<PulseInputState>& self) {
        if (!delivering)
            return;
        const std::size_t count = std::size_t(frames) * format.channels;
        if (!arrival) {
            joined.assign(count, 0.0f);
            if (samples)
                std::copy(samples, samples + count, joined.begin());
            joinedHostTime = hostTime;
            joinedValid = hostTimeValid;
            flush(self);
            return;
        }
        if (!joined.empty()) {
            const auto end = joinedHostTime + std::int64_t(double(joinedFrames()) * 1e9 / format.sampleRate);
            if (hostTimeValid != joinedValid || std::llabs(hostTime - end) > joinToleranceNanos)
                flush(self);
        }
        if (joined.empty()) {
            joinedHostTime = hostTime;
            joinedValid = hostTimeValid;
            joined.reserve(std::size_t(joinedSeconds * format.sampleRate * 1.5) * format.channels);
        }
        const std::size_t from = joined.size();
        if (samples)
            joined.insert(joined.end(), samples, samples + count);
        else
            joined.resize(from + count, 0.0f);
        AudioInputBuffer buffer = header(frames, hostTime, hostTimeValid);
        buffer.samples = std::span<const float>(joined.data() + from, count);
        arrival(buffer);
        if (double(joinedFrames()) >= joinedSeconds * format.sampleRate)
            flush(self);
    }

    // Hands what was joined to the queue.
    void flush(const std::shared_ptr<PulseInputState>& self) {
        if (joined.empty())
            return;
        auto samples = std::make_shared<std::vector<float>>(std::move(joined));
        joined = {};
        AudioInputBuffer buffer =
            header(std::uint32_t(samples->size() / std::max<std::uint32_t>(1, format.channels)),
                   joinedHostTime, joinedValid);
        queue->async([self, samples, buffer]() mutable {
            if (!self->installed)
                return;
            buffer.samples = std::span<const float>(samples->data(), samples->size());
            self->callback(buffer);
        });
    }

    // The stream ended on its own: what was joined, then one end notice, tell the receiver.
    void postEnd(AudioInputEnd end, const std::shared_ptr<PulseInputState>& self) {
        if (!delivering)
            return;
        flush(self);
        queue->async([self, end] {
            if (!self->installed)
                return;
            AudioInputBuffer buffer = self->header(0, monotonicNanos(), false);
            buffer.ended = end;
            self->callback(buffer);
        });
    }

    AudioInputBuffer header(std::uint32_t frames, std::int64_t hostTime, bool hostTimeValid) const {
        AudioInputBuffer buffer;
        buffer.frames = frames;
        buffer.channels = format.channels;
        buffer.sampleRate = format.sampleRate;
        buffer.hostTimeNanos = hostTime;
        buffer.hostTimeValid = hostTimeValid;
        return buffer;
    }
};

struct PulseInput {
    AudioDeviceId device = noAudioObject;
    std::shared_ptr<PulseInputState> state;
    std::shared_ptr<PulseTap> tap; // when the device is a tap
    QString source;                // when it is a source
    pa_channel_map channelMap{};
    std::unique_ptr<PulseConnection> connection;
    std::unique_ptr<PulseRecordStream> stream;
    bool running = false;
};

PulseAudioSystem::PulseAudioSystem() : hub_(std::make_shared<PulseListenerHub>()) {
    std::weak_ptr<PulseListenerHub> hub = hub_;
    model_ = std::make_unique<PulseProcessModel>([hub](const PulseProcessChanges& changes) {
        if (auto h = hub.lock())
            h->note(changes, hub);
    });
}

PulseAudioSystem::~PulseAudioSystem() {
    std::vector<AudioStreamId> streams;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, input] : inputs_)
            streams.push_back(id);
    }
    for (AudioStreamId id : streams)
        destroyInput(id);
    std::map<AudioTapId, std::shared_ptr<PulseTap>> taps;
    {
        std::lock_guard lock(mutex_);
        taps.swap(taps_);
    }
    taps.clear();
    model_.reset();
}

QString PulseAudioSystem::statusText(AudioStatus status) {
    return pulseStatusText(status);
}

// --- processes ---------------------------------------------------------------------------------

template <class T, class F>
std::expected<T, AudioStatus> PulseAudioSystem::withProcess(AudioProcessId process, F read) {
    auto view = model_->view();
    if (!view)
        return std::unexpected(view.error());
    const auto* found = (*view)->process(process);
    if (!found)
        return std::unexpected(PA_ERR_NOENTITY);
    return read(*found);
}

std::expected<std::vector<AudioProcessId>, AudioStatus> PulseAudioSystem::processes() {
    auto view = model_->view();
    if (!view)
        return std::unexpected(view.error());
    std::vector<AudioProcessId> ids;
    for (const auto& process : (*view)->processes)
        ids.push_back(process.id);
    return ids;
}

std::expected<std::int32_t, AudioStatus> PulseAudioSystem::processPid(AudioProcessId process) {
    return withProcess<std::int32_t>(process, [](const PulseProcessView::Process& p) { return p.pid; });
}

std::expected<QStringList, AudioStatus> PulseAudioSystem::processIdentifiers(AudioProcessId process) {
    return withProcess<QStringList>(process,
                                    [](const PulseProcessView::Process& p) { return p.identifiers; });
}

std::expected<bool, AudioStatus> PulseAudioSystem::processRunsInput(AudioProcessId process) {
    return withProcess<bool>(process, [](const PulseProcessView::Process& p) { return p.runsInput; });
}

std::expected<bool, AudioStatus> PulseAudioSystem::processRunsOutput(AudioProcessId process) {
    return withProcess<bool>(process, [](const PulseProcessView::Process& p) { return p.runsOutput; });
}

std::expected<std::vector<AudioDeviceId>, AudioStatus>
PulseAudioSystem::processInputDevices(AudioProcessId process) {
    return withProcess<std::vector<AudioDeviceId>>(
        process, [](const PulseProcessView::Process& p) { return p.inputDevices; });
}

std::expected<AudioProcessId, AudioStatus> PulseAudioSystem::processForPid(std::int32_t pid) {
    auto view = model_->view();
    if (!view)
        return std::unexpected(view.error());
    for (const auto& process : (*view)->processes)
        if (process.pid == pid && pid > 0)
            return process.id;
    return noAudioObject;
}

// --- devices -----------------------------------------------------------------------------------

std::expected<AudioDeviceId, AudioStatus> PulseAudioSystem::defaultInputDevice() {
    auto view = model_->view();
    if (!view)
        return std::unexpected(view.error());
    return (*view)->defaultInput;
}

std::expected<AudioDeviceId, AudioStatus> PulseAudioSystem::sourceNamed(const QString& name) {
    auto view = model_->view();
    if (!view)
        return std::unexpected(view.error());
    for (const auto& device : (*view)->devices)
        if (device.name == name)
            return device.id;
    return noAudioObject;
}

std::expected<PulseAudioSystem::Device, AudioStatus> PulseAudioSystem::findDevice(AudioDeviceId device) {
    {
        std::lock_guard lock(mutex_);
        if (auto tap = taps_.find(device); tap != taps_.end())
            return Device{
                {device, {}, QStringLiteral("Corvane call capture"), {PulseTap::sampleRate, 1}, false},
                tap->second};
    }
    auto view = model_->view();
    if (!view)
        return std::unexpected(view.error());
    const auto* found = (*view)->device(device);
    if (!found)
        return std::unexpected(PA_ERR_NOENTITY);
    Device source{*found, nullptr};
    // What its stream delivers: the source's channels at our rate, which the server converts to.
    source.source.format = {double(PulseRecordStream::captureRate), 1};
    return source;
}

std::expected<QString, AudioStatus> PulseAudioSystem::deviceName(AudioDeviceId device) {
    auto found = findDevice(device);
    if (!found)
        return std::unexpected(found.error());
    return found->source.description;
}

std::expected<AudioStreamFormat, AudioStatus> PulseAudioSystem::inputFormat(AudioDeviceId device) {
    auto found = findDevice(device);
    if (!found)
        return std::unexpected(found.error());
    return found->source.format;
}

// --- input streams -----------------------------------------------------------------------------

std::expected<AudioStreamId, AudioStatus> PulseAudioSystem::installInput(AudioDeviceId device,
                                                                         SerialQueue& queue,
                                                                         AudioInputCallback callback,
                                                                         AudioInputCallback arrival) {
    auto input = std::make_shared<PulseInput>();
    input->device = device;
    input->state = std::make_shared<PulseInputState>();
    input->state->queue = &queue;
    input->state->callback = std::move(callback);
    input->state->arrival = std::move(arrival);
    auto found = findDevice(device);
    if (!found)
        return std::unexpected(found.error());
    input->tap = found->tap;
    input->source = found->source.name;
    input->state->format = found->source.format;
    const AudioStreamId id = PulseHandles::fresh();
    std::lock_guard lock(mutex_);
    inputs_[id] = std::move(input);
    return id;
}

AudioStatus PulseAudioSystem::startInput(AudioStreamId id) {
    std::shared_ptr<PulseInput> input;
    {
        std::lock_guard lock(mutex_);
        auto it = inputs_.find(id);
        if (it == inputs_.end())
            return PA_ERR_NOENTITY;
        input = it->second;
        if (input->running)
            return audioNoError;
    }
    auto state = input->state;
    if (input->tap) {
        state->delivering = true;
        input->tap->setOutput(
            [state](const float* samples, std::uint32_t frames, std::int64_t hostTime) {
                state->post(samples, frames, hostTime, true, state);
            },
            // A tap ends only with its connection.
            [state](AudioStatus) { state->postEnd(AudioInputEnd::serverStopped, state); });
        std::lock_guard lock(mutex_);
        input->running = true;
        return audioNoError;
    }

    // Connecting may take a moment; the system's lock is not held meanwhile.
    auto connection = PulseConnection::open(QStringLiteral("Corvane microphone"), 2s);
    if (!connection)
        return connection.error();
    PulseRecordStream::Options options;
    options.name = QStringLiteral("Corvane microphone");
    options.source = input->source;
    options.spec.rate = std::uint32_t(state->format.sampleRate);
    options.spec.channels = std::uint8_t(state->format.channels);
    state->delivering = true;
    std::unique_ptr<PulseRecordStream> stream;
    {
        PulseConnection::Lock lock(**connection);
        auto connected = PulseRecordStream::connect(
            **connection, options,
            [state](const float* samples, std::uint32_t frames, std::int64_t hostTime, bool valid) {
                state->post(samples, frames, hostTime, valid, state);
            },
            [state, c = connection->get()](AudioStatus status) {
                const bool serverGone = c->isBroken() || status == PA_ERR_CONNECTIONTERMINATED;
                state->postEnd(serverGone ? AudioInputEnd::serverStopped : AudioInputEnd::deviceGone, state);
            });
        AudioStatus status = connected ? (*connected)->waitUntilReady() : connected.error();
        if (status != audioNoError) {
            state->delivering = false;
            connected = {};
            return status;
        }
        stream = std::move(*connected);
        // From here the connection's breaking ends the stream too, which posts the end.
    }
    std::lock_guard lock(mutex_);
    input->connection = std::move(*connection);
    input->stream = std::move(stream);
    input->running = true;
    return audioNoError;
}

AudioStatus PulseAudioSystem::stopLocked(PulseInput& input, std::unique_lock<std::mutex>& lock) {
    auto state = input.state;
    if (input.stream && input.connection) {
        // What arrived since the last whole fragment, and what was joined, still go to the recorder.
        PulseConnection::Lock loopLock(*input.connection);
        input.stream->deliverPending();
        state->flush(state);
        state->delivering = false;
    }
    input.running = false;
    auto connection = std::move(input.connection);
    auto stream = std::move(input.stream);
    auto tap = input.tap;
    lock.unlock();
    if (tap) {
        // Once the tap's output is cut nothing joins more: what was joined goes from here.
        tap->setOutput(nullptr, nullptr);
        state->flush(state);
    }
    state->delivering = false;
    if (stream) {
        PulseConnection::Lock loopLock(*connection);
        stream.reset();
    }
    connection.reset();
    lock.lock();
    return audioNoError;
}

AudioStatus PulseAudioSystem::stopInput(AudioStreamId id) {
    std::unique_lock lock(mutex_);
    auto it = inputs_.find(id);
    if (it == inputs_.end())
        return PA_ERR_NOENTITY;
    auto input = it->second;
    return stopLocked(*input, lock);
}

AudioStatus PulseAudioSystem::destroyInput(AudioStreamId id) {
    std::unique_lock lock(mutex_);
    auto it = inputs_.find(id);
    if (it == inputs_.end())
        return PA_ERR_NOENTITY;
    auto input = it->second;
    inputs_.erase(it);
    const AudioStatus status = stopLocked(*input, lock);
    // Handed over but not yet taken: nothing reaches the callback once this returns.
    input->state->installed = false;
    return status;
}

// --- taps --------------------------------------------------------------------------------------

std::expected<AudioTapId, AudioStatus> PulseAudioSystem::createTap(const AudioTapTarget& target) {
    auto tap = PulseTap::create(target);
    if (!tap)
        return std::unexpected(tap.error());
    const AudioTapId id = PulseHandles::fresh();
    std::lock_guard lock(mutex_);
    taps_[id] = std::move(*tap);
    return id;
}

std::expected<AudioStreamFormat, AudioStatus> PulseAudioSystem::tapFormat(AudioTapId tap) {
    std::lock_guard lock(mutex_);
    if (!taps_.count(tap))
        return std::unexpected(PA_ERR_NOENTITY);
    return AudioStreamFormat{PulseTap::sampleRate, 1};
}

AudioStatus PulseAudioSystem::destroyTap(AudioTapId id) {
    std::shared_ptr<PulseTap> tap;
    {
        std::lock_guard lock(mutex_);
        auto it = taps_.find(id);
        if (it == taps_.end())
            return PA_ERR_NOENTITY;
        tap = std::move(it->second);
        taps_.erase(it);
        for (auto& [streamID, input] : inputs_)
            if (input->tap == tap)
                input->state->delivering = false;
    }
    tap->setOutput(nullptr, nullptr);
    return audioNoError;
}

std::vector<std::uint32_t> PulseAudioSystem::tapSinkInputs(AudioTapId id) {
    std::shared_ptr<PulseTap> tap;
    {
        std::lock_guard lock(mutex_);
        auto it = taps_.find(id);
        if (it == taps_.end())
            return {};
        tap = it->second;
    }
    return tap->recordedSinkInputs();
}

// --- listeners ---------------------------------------------------------------------------------

AudioListenerId PulseAudioSystem::addProcessListListener(std::function<void()> listener) {
    std::lock_guard lock(hub_->mutex);
    const AudioListenerId id = ++hub_->lastID;
    hub_->entries[id] = {true, noAudioObject, std::make_shared<std::function<void()>>(std::move(listener))};
    return id;
}

AudioListenerId PulseAudioSystem::addProcessStateListener(AudioProcessId process,
                                                          std::function<void()> listener) {
    std::lock_guard lock(hub_->mutex);
    const AudioListenerId id = ++hub_->lastID;
    hub_->entries[id] = {false, process, std::make_shared<std::function<void()>>(std::move(listener))};
    return id;
}

void PulseAudioSystem::removeListener(AudioListenerId listener) {
    std::lock_guard lock(hub_->mutex);
    hub_->entries.erase(listener);
}

} // namespace corvane
