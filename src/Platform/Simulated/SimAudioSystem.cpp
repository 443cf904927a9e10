#include "Platform/Simulated/SimAudioSystem.h"

#include "Support/Foundation/SerialQueue.h"

#include <algorithm>

namespace corvane {

SimBuffer SimBuffer::constant(AudioStreamFormat format, std::uint32_t frames, std::vector<float> values,
                              std::int64_t hostTimeNanos) {
    SimBuffer buffer;
    buffer.frames = frames;
    buffer.channels = format.channels;
    buffer.sampleRate = format.sampleRate;
    buffer.hostTimeNanos = hostTimeNanos;
    buffer.samples.resize(std::size_t(frames) * format.channels);
    if (values.empty())
        values.push_back(0.0f);
    for (std::size_t i = 0; i < buffer.samples.size(); ++i)
        buffer.samples[i] = values[std::min<std::size_t>(i % format.channels, values.size() - 1)];
    return buffer;
}

class SimAudioSystem::Scope {
public:
    Scope(SimAudioSystem& sim, SimAudioCall call) : sim_(sim), call_(call) {
        std::function<void()> hook;
        {
            std::lock_guard lock(sim_.mutex_);
            ++sim_.calls_[call];
            if (auto it = sim_.before_.find(call); it != sim_.before_.end())
                hook = it->second;
            if (auto it = sim_.failures_.find(call);
                it != sim_.failures_.end() && it->second.remaining != 0) {
                status = it->second.status;
                if (it->second.remaining > 0)
                    --it->second.remaining;
            }
        }
        if (hook)
            hook();
    }
    ~Scope() {
        std::function<void()> hook;
        {
            std::lock_guard lock(sim_.mutex_);
            if (auto it = sim_.after_.find(call_); it != sim_.after_.end())
                hook = it->second;
        }
        if (hook)
            hook();
    }
    AudioStatus status = audioNoError;

private:
    SimAudioSystem& sim_;
    SimAudioCall call_;
};

SimAudioSystem::SimAudioSystem() = default;

SimAudioSystem::~SimAudioSystem() {
    // Nothing delivered after the system is gone.
    std::lock_guard lock(mutex_);
    for (auto& [id, stream] : streams_)
        stream.installed->store(false);
}

AudioObjectId SimAudioSystem::nextId() {
    return ++lastId_;
}

// --- scripting -------------------------------------------------------------------------------

AudioProcessId SimAudioSystem::addProcess(std::int32_t pid, QStringList identifiers) {
    AudioProcessId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId();
        processes_[id] = Process{pid, std::move(identifiers), false, false, {}};
    }
    notify(0);
    return id;
}

void SimAudioSystem::removeProcess(AudioProcessId process) {
    {
        std::lock_guard lock(mutex_);
        if (!processes_.erase(process))
            return;
    }
    notify(0);
}

void SimAudioSystem::setInput(AudioProcessId process, std::vector<AudioDeviceId> devices) {
    {
        std::lock_guard lock(mutex_);
        auto it = processes_.find(process);
        if (it == processes_.end())
            return;
        it->second.runsInput = !devices.empty();
        it->second.inputDevices = std::move(devices);
    }
    notify(process);
}

void SimAudioSystem::setRunsInput(AudioProcessId process, bool running) {
    {
        std::lock_guard lock(mutex_);
        auto it = processes_.find(process);
        if (it == processes_.end())
            return;
        it->second.runsInput = running;
    }
    notify(process);
}

void SimAudioSystem::setRunsOutput(AudioProcessId process, bool running) {
    {
        std::lock_guard lock(mutex_);
        auto it = processes_.find(process);
        if (it == processes_.end())
            return;
        it->second.runsOutput = running;
    }
    notify(process);
}

AudioDeviceId SimAudioSystem::addDevice(QString name, AudioStreamFormat format) {
    std::lock_guard lock(mutex_);
    const AudioDeviceId id = nextId();
    devices_[id] = Device{std::move(name), format};
    return id;
}

void SimAudioSystem::removeDevice(AudioDeviceId device) {
    std::lock_guard lock(mutex_);
    devices_.erase(device);
    if (defaultInput_ == device)
        defaultInput_ = 0;
}

void SimAudioSystem::setDefaultInputDevice(AudioDeviceId device) {
    std::lock_guard lock(mutex_);
    defaultInput_ = device;
}

void SimAudioSystem::setTapFormat(AudioStreamFormat format) {
    std::lock_guard lock(mutex_);
    tapFormat_ = format;
}

bool SimAudioSystem::push(AudioDeviceId device, const SimBuffer& buffer) {
    return deliver({device}, std::make_shared<const std::vector<float>>(buffer.samples), buffer);
}

bool SimAudioSystem::pushShared(AudioDeviceId device, std::shared_ptr<const std::vector<float>> samples,
                                const SimBuffer& header) {
    return deliver({device}, std::move(samples), header);
}

bool SimAudioSystem::captures(const AudioTapTarget& target, AudioProcessId process) const {
    const bool listed = std::ranges::find(target.processes, process) != target.processes.end();
    return target.kind == AudioTapTarget::Kind::mixdown ? listed : !listed;
}

bool SimAudioSystem::play(AudioProcessId process, const SimBuffer& buffer) {
    std::vector<AudioDeviceId> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [tap, target] : taps_)
            if (captures(target, process))
                targets.push_back(tap);
    }
    return deliver(targets, std::make_shared<const std::vector<float>>(buffer.samples), buffer);
}

bool SimAudioSystem::deliver(const std::vector<AudioDeviceId>& targets,
                             std::shared_ptr<const std::vector<float>> samples, const SimBuffer& header) {
    AudioInputBuffer view;
    view.frames = header.frames;
    view.channels = header.channels;
    view.sampleRate = header.sampleRate;
    view.hostTimeNanos = header.hostTimeNanos;
    view.hostTimeValid = header.hostTimeValid;
    view.ended = header.ended;
    bool delivered = false;
    std::lock_guard lock(mutex_);
    for (const auto& [id, stream] : streams_) {
        if (!stream.running || std::ranges::find(targets, stream.device) == targets.end())
            continue;
        delivered = true;
        if (stream.arrival && header.ended == AudioInputEnd::none) {
            AudioInputBuffer arrived = view;
            arrived.samples = std::span<const float>(*samples);
            stream.arrival(arrived);
        }
        stream.queue->async(
            [samples, view, installed = stream.installed, callback = stream.callback] mutable {
                if (!installed->load())
                    return;
                view.samples = std::span<const float>(*samples);
                (*callback)(view);
            });
    }
    return delivered;
}

void SimAudioSystem::drain() {
    std::vector<SerialQueue*> queues;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, stream] : streams_)
            if (std::ranges::find(queues, stream.queue) == queues.end())
                queues.push_back(stream.queue);
    }
    for (auto* queue : queues)
        queue->sync([] {});
}

void SimAudioSystem::fail(SimAudioCall call, AudioStatus status, int times) {
    std::lock_guard lock(mutex_);
    if (status == audioNoError)
        failures_.erase(call);
    else
        failures_[call] = Failure{status, times};
}

void SimAudioSystem::before(SimAudioCall call, std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    before_[call] = std::move(hook);
}

void SimAudioSystem::after(SimAudioCall call, std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    after_[call] = std::move(hook);
}

void SimAudioSystem::notify(AudioProcessId process) {
    std::vector<AudioListenerId> due;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, listener] : listeners_)
            if (listener.process == process)
                due.push_back(id);
    }
    for (auto id : due) {
        std::shared_ptr<std::function<void()>> call;
        {
            // A listener removed by an earlier one in this round is not called.
            std::lock_guard lock(mutex_);
            auto it = listeners_.find(id);
            if (it == listeners_.end())
                continue;
            call = it->second.call;
        }
        (*call)();
    }
}

// --- checks ----------------------------------------------------------------------------------

int SimAudioSystem::installedStreams() const {
    std::lock_guard lock(mutex_);
    return int(streams_.size());
}

int SimAudioSystem::runningStreams() const {
    std::lock_guard lock(mutex_);
    return int(std::ranges::count_if(streams_, [](const auto& entry) { return entry.second.running; }));
}

int SimAudioSystem::liveTaps() const {
    std::lock_guard lock(mutex_);
    return int(taps_.size());
}

int SimAudioSystem::liveListeners() const {
    std::lock_guard lock(mutex_);
    return int(listeners_.size());
}

int SimAudioSystem::callCount(SimAudioCall call) const {
    std::lock_guard lock(mutex_);
    auto it = calls_.find(call);
    return it == calls_.end() ? 0 : it->second;
}

std::optional<AudioTapTarget> SimAudioSystem::tapTarget(AudioTapId tap) const {
    std::lock_guard lock(mutex_);
    auto it = taps_.find(tap);
    if (it == taps_.end())
        return std::nullopt;
    return it->second;
}

std::optional<AudioDeviceId> SimAudioSystem::streamDevice(AudioStreamId stream) const {
    std::lock_guard lock(mutex_);
    auto it = streams_.find(stream);
    if (it == streams_.end())
        return std::nullopt;
    return it->second.device;
}

// --- AudioSystem -----------------------------------------------------------------------------

std::expected<std::vector<AudioProcessId>, AudioStatus> SimAudioSystem::processes() {
    Scope scope(*this, SimAudioCall::processes);
    if (scope.status)
        return std::unexpected(scope.status);
    std::lock_guard lock(mutex_);
    std::vector<AudioProcessId> ids;
    for (const auto& [id, process] : processes_)
        ids.push_back(id);
    return ids;
}

#define SIM_PROCESS_READ(callKind, expression)                                                               \
    Scope scope(*this, callKind);                                                                            \
    if (scope.status)                                                                                        \
        return std::unexpected(scope.status);                                                                \
    std::lock_guard lock(mutex_);                                                                            \
    auto it = processes_.find(process);                                                                      \
    if (it == processes_.end())                                                                              \
        return std::unexpected(badObject);                                                                   \
    return it->second.expression;

std::expected<std::int32_t, AudioStatus> SimAudioSystem::processPid(AudioProcessId process){
    SIM_PROCESS_READ(SimAudioCall::processPid, pid)}

std::expected<QStringList, AudioStatus> SimAudioSystem::processIdentifiers(AudioProcessId process){
    SIM_PROCESS_READ(SimAudioCall::processIdentifiers, identifiers)}

std::expected<bool, AudioStatus> SimAudioSystem::processRunsInput(AudioProcessId process){
    SIM_PROCESS_READ(SimAudioCall::processRunsInput, runsInput)}

std::expected<bool, AudioStatus> SimAudioSystem::processRunsOutput(AudioProcessId process){
    SIM_PROCESS_READ(SimAudioCall::processRunsOutput, runsOutput)}

std::expected<std::vector<AudioDeviceId>, AudioStatus> SimAudioSystem::processInputDevices(
    AudioProcessId process){SIM_PROCESS_READ(SimAudioCall::processInputDevices, inputDevices)}

#undef SIM_PROCESS_READ

std::expected<AudioProcessId, AudioStatus> SimAudioSystem::processForPid(std::int32_t pid) {
    Scope scope(*this, SimAudioCall::processForPid);
    if (scope.status)
        return std::unexpected(scope.status);
    std::lock_guard lock(mutex_);
    for (const auto& [id, process] : processes_)
        if (process.pid == pid)
            return id;
    return noAudioObject;
}

std::expected<AudioDeviceId, AudioStatus> SimAudioSystem::defaultInputDevice() {
    Scope scope(*this, SimAudioCall::defaultInputDevice);
    if (scope.status)
        return std::unexpected(scope.status);
    std::lock_guard lock(mutex_);
    return defaultInput_;
}

std::expected<QString, AudioStatus> SimAudioSystem::deviceName(AudioDeviceId device) {
    Scope scope(*this, SimAudioCall::deviceName);
    if (scope.status)
        return std::unexpected(scope.status);
    std::lock_guard lock(mutex_);
    auto it = devices_.find(device);
    if (it == devices_.end())
        return std::unexpected(badObject);
    return it->second.name;
}

std::expected<AudioStreamFormat, AudioStatus> SimAudioSystem::inputFormat(AudioDeviceId device) {
    Scope scope(*this, SimAudioCall::inputFormat);
    if (scope.status)
        return std::unexpected(scope.status);
    std::lock_guard lock(mutex_);
    if (auto it = devices_.find(device); it != devices_.end())
        return it->second.format;
    if (taps_.contains(device))
        return tapFormat_;
    return std::unexpected(badObject);
}

std::expected<AudioStreamId, AudioStatus> SimAudioSystem::installInput(AudioDeviceId device,
                                                                       SerialQueue& queue,
                                                                       AudioInputCallback callback,
                                                                       AudioInputCallback arrival) {
    Scope scope(*this, SimAudioCall::installInput);
    if (scope.status)
        return std::unexpected(scope.status);
    std::lock_guard lock(mutex_);
    if (!devices_.contains(device) && !taps_.contains(device))
        return std::unexpected(badObject);
    const AudioStreamId id = nextId();
    streams_[id] = Stream{device,
                          &queue,
                          std::make_shared<AudioInputCallback>(std::move(callback)),
                          std::move(arrival),
                          false,
                          std::make_shared<std::atomic<bool>>(true)};
    return id;
}

template <class Change>
AudioStatus SimAudioSystem::changeStream(SimAudioCall call, AudioStreamId stream, Change change) {
    Scope scope(*this, call);
    if (scope.status)
        return scope.status;
    std::lock_guard lock(mutex_);
    auto it = streams_.find(stream);
    if (it == streams_.end())
        return badObject;
    change(it);
    return audioNoError;
}

AudioStatus SimAudioSystem::startInput(AudioStreamId stream) {
    return changeStream(SimAudioCall::startInput, stream, [](auto it) { it->second.running = true; });
}

AudioStatus SimAudioSystem::stopInput(AudioStreamId stream) {
    return changeStream(SimAudioCall::stopInput, stream, [](auto it) { it->second.running = false; });
}

AudioStatus SimAudioSystem::destroyInput(AudioStreamId stream) {
    return changeStream(SimAudioCall::destroyInput, stream, [this](auto it) {
        it->second.installed->store(false);
        streams_.erase(it);
    });
}

std::expected<AudioTapId, AudioStatus> SimAudioSystem::createTap(const AudioTapTarget& target) {
    Scope scope(*this, SimAudioCall::createTap);
    if (scope.status)
        return std::unexpected(scope.status);
    std::lock_guard lock(mutex_);
    const AudioTapId id = nextId();
    taps_[id] = target;
    return id;
}

std::expected<AudioStreamFormat, AudioStatus> SimAudioSystem::tapFormat(AudioTapId tap) {
    Scope scope(*this, SimAudioCall::tapFormat);
    if (scope.status)
        return std::unexpected(scope.status);
    std::lock_guard lock(mutex_);
    if (!taps_.contains(tap))
        return std::unexpected(badObject);
    return tapFormat_;
}

AudioStatus SimAudioSystem::destroyTap(AudioTapId tap) {
    Scope scope(*this, SimAudioCall::destroyTap);
    if (scope.status)
        return scope.status;
    std::lock_guard lock(mutex_);
    return taps_.erase(tap) ? audioNoError : badObject;
}

AudioListenerId SimAudioSystem::addProcessListListener(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    const AudioListenerId id = ++lastListener_;
    listeners_[id] = Listener{0, std::make_shared<std::function<void()>>(std::move(listener))};
    return id;
}

AudioListenerId SimAudioSystem::addProcessStateListener(AudioProcessId process,
                                                        std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    const AudioListenerId id = ++lastListener_;
    listeners_[id] = Listener{process, std::make_shared<std::function<void()>>(std::move(listener))};
    return id;
}

void SimAudioSystem::removeListener(AudioListenerId listener) {
    std::lock_guard lock(mutex_);
    listeners_.erase(listener);
}

} // namespace corvane
