#pragma once

#include "Platform/AudioSystem.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace corvane {

// The calls of AudioSystem, for scripting failures and hooks.
enum class SimAudioCall {
    processes,
    processPid,
    processIdentifiers,
    processRunsInput,
    processRunsOutput,
    processInputDevices,
    processForPid,
    defaultInputDevice,
    deviceName,
    inputFormat,
    installInput,
    startInput,
    stopInput,
    destroyInput,
    createTap,
    tapFormat,
    destroyTap,
};

// A buffer as a test scripts it; it may be malformed on purpose (samples that do not fill
// frames × channels, a rate or channel count other than the device's).
struct SimBuffer {
    std::vector<float> samples;
    std::uint32_t frames = 0;
    std::uint32_t channels = 0;
    double sampleRate = 0;
    std::int64_t hostTimeNanos = 0;
    bool hostTimeValid = true;
    // An end notice (with no frames): the stream stopped on its own.
    AudioInputEnd ended = AudioInputEnd::none;

    // A well-formed buffer with every sample of channel c equal to values[c] (the last value
    // repeats for further channels).
    static SimBuffer constant(AudioStreamFormat format, std::uint32_t frames, std::vector<float> values,
                              std::int64_t hostTimeNanos);
};

// A deterministic audio system that tests drive. Script it from the main thread; listeners run
// synchronously on the thread that made the change. Buffers are delivered on each stream's queue,
// like a real backend; drain() waits for them.
class SimAudioSystem : public AudioSystem {
public:
    SimAudioSystem();
    ~SimAudioSystem() override;

    // --- scripting the world ---
    AudioProcessId addProcess(std::int32_t pid, QStringList identifiers);
    void removeProcess(AudioProcessId process);
    // Holding the microphone: running input from these devices (none: stopped).
    void setInput(AudioProcessId process, std::vector<AudioDeviceId> devices);
    void setRunsInput(AudioProcessId process, bool running);
    void setRunsOutput(AudioProcessId process, bool running);

    AudioDeviceId addDevice(QString name, AudioStreamFormat format);
    void removeDevice(AudioDeviceId device);
    void setDefaultInputDevice(AudioDeviceId device);
    // The format new taps report.
    void setTapFormat(AudioStreamFormat format);

    // Hands a buffer to every started stream of the device or tap; false when none was started.
    bool push(AudioDeviceId device, const SimBuffer& buffer);
    // The same without copying the samples: the header's own samples are ignored (benchmarks).
    bool pushShared(AudioDeviceId device, std::shared_ptr<const std::vector<float>> samples,
                    const SimBuffer& header);
    // A process plays audio: the buffer goes to every started stream of every tap whose target
    // captures that process.
    bool play(AudioProcessId process, const SimBuffer& buffer);
    // Waits until every buffer pushed so far has been handled on its queue.
    void drain();

    // Every later call of this kind fails with the status (0 clears it); `times` limits how many.
    void fail(SimAudioCall call, AudioStatus status, int times = -1);
    // Runs right before / right after the call does its work (outside the backend's lock).
    void before(SimAudioCall call, std::function<void()> hook);
    void after(SimAudioCall call, std::function<void()> hook);

    // --- what tests check ---
    int installedStreams() const; // installed and not destroyed
    int runningStreams() const;
    int liveTaps() const;
    int liveListeners() const;
    int callCount(SimAudioCall call) const;
    std::optional<AudioTapTarget> tapTarget(AudioTapId tap) const;
    std::optional<AudioDeviceId> streamDevice(AudioStreamId stream) const;

    // --- AudioSystem ---
    std::expected<std::vector<AudioProcessId>, AudioStatus> processes() override;
    std::expected<std::int32_t, AudioStatus> processPid(AudioProcessId process) override;
    std::expected<QStringList, AudioStatus> processIdentifiers(AudioProcessId process) override;
    std::expected<bool, AudioStatus> processRunsInput(AudioProcessId process) override;
    std::expected<bool, AudioStatus> processRunsOutput(AudioProcessId process) override;
    std::expected<std::vector<AudioDeviceId>, AudioStatus>
    processInputDevices(AudioProcessId process) override;
    std::expected<AudioProcessId, AudioStatus> processForPid(std::int32_t pid) override;
    std::expected<AudioDeviceId, AudioStatus> defaultInputDevice() override;
    std::expected<QString, AudioStatus> deviceName(AudioDeviceId device) override;
    std::expected<AudioStreamFormat, AudioStatus> inputFormat(AudioDeviceId device) override;
    std::expected<AudioStreamId, AudioStatus> installInput(AudioDeviceId device, SerialQueue& queue,
                                                           AudioInputCallback callback,
                                                           AudioInputCallback arrival = {}) override;
    AudioStatus startInput(AudioStreamId stream) override;
    AudioStatus stopInput(AudioStreamId stream) override;
    AudioStatus destroyInput(AudioStreamId stream) override;
    std::expected<AudioTapId, AudioStatus> createTap(const AudioTapTarget& target) override;
    std::expected<AudioStreamFormat, AudioStatus> tapFormat(AudioTapId tap) override;
    AudioStatus destroyTap(AudioTapId tap) override;
    AudioListenerId addProcessListListener(std::function<void()> listener) override;
    AudioListenerId addProcessStateListener(AudioProcessId process, std::function<void()> listener) override;
    void removeListener(AudioListenerId listener) override;

    // The status the simulated system reports for an unknown handle.
    static constexpr AudioStatus badObject = 560947818; // '!obj'

private:
    struct Process {
        std::int32_t pid = 0;
        QStringList identifiers;
        bool runsInput = false;
        bool runsOutput = false;
        std::vector<AudioDeviceId> inputDevices;
    };
    struct Device {
        QString name;
        AudioStreamFormat format;
    };
    struct Stream {
        AudioDeviceId device = 0;
        SerialQueue* queue = nullptr;
        std::shared_ptr<AudioInputCallback> callback;
        AudioInputCallback arrival;                   // called as a buffer is pushed, on the pushing thread
        bool running = false;                         // new buffers are handed to the queue
        std::shared_ptr<std::atomic<bool>> installed; // handed buffers still reach the callback
    };
    struct Listener {
        AudioProcessId process = 0; // 0: the process list
        std::shared_ptr<std::function<void()>> call;
    };
    struct Failure {
        AudioStatus status = 0;
        int remaining = -1;
    };

    // One call: counts it, runs its before-hook and gives its scripted failure (0 when none);
    // runs its after-hook when it ends.
    class Scope;
    void notify(AudioProcessId process);
    bool deliver(const std::vector<AudioDeviceId>& targets, std::shared_ptr<const std::vector<float>> samples,
                 const SimBuffer& header);
    bool captures(const AudioTapTarget& target, AudioProcessId process) const;
    AudioObjectId nextId();

    mutable std::mutex mutex_;
    AudioObjectId lastId_ = 0;
    std::map<AudioProcessId, Process> processes_;
    std::map<AudioDeviceId, Device> devices_;
    std::map<AudioTapId, AudioTapTarget> taps_;
    std::map<AudioStreamId, Stream> streams_;
    // The scripted failure, then the stream looked up under the lock and changed; badObject when
    // there is no such stream.
    template <class Change> AudioStatus changeStream(SimAudioCall call, AudioStreamId stream, Change change);
    std::map<AudioListenerId, Listener> listeners_;
    AudioListenerId lastListener_ = 0;
    AudioDeviceId defaultInput_ = 0;
    AudioStreamFormat tapFormat_{48000, 1};
    std::map<SimAudioCall, Failure> failures_;
    std::map<SimAudioCall, std::function<void()>> before_;
    std::map<SimAudioCall, std::function<void()>> after_;
    std::map<SimAudioCall, int> calls_;
};

} // namespace corvane
