#pragma once

// The audio system of a Linux desktop, through libpulse: PulseAudio itself, or PipeWire's pulse
// server. Processes are the pids behind sink inputs and source outputs; input devices are sources;
// taps are monitor streams of the processes' sink inputs, mixed here.
//
// A stream that ends without being asked (its source vanished, the server went away) delivers one
// end notice saying which.

#include "Platform/AudioSystem.h"
#include "Platform/Linux/PulseProcessModel.h"

#include <map>
#include <memory>
#include <mutex>

namespace corvane {

class PulseTap;
struct PulseListenerHub;
struct PulseInput;

class PulseAudioSystem final : public AudioSystem {
public:
    // Connects at once; without a server it still works, reporting the missing server from every
    // read and reconnecting in the background.
    PulseAudioSystem();
    ~PulseAudioSystem() override;

    // A status in words: "No sound server is running" when none was reached, else the server's.
    static QString statusText(AudioStatus status);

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
    // A source by its server name ("alsa_input.usb-…"); noAudioObject when there is none.
    std::expected<AudioDeviceId, AudioStatus> sourceNamed(const QString& name);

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

    // The sink inputs a tap records now (for tests and the devtool).
    std::vector<std::uint32_t> tapSinkInputs(AudioTapId tap);

private:
    // A source, or a tap posing as one.
    struct Device {
        PulseProcessView::Device source;
        std::shared_ptr<PulseTap> tap;
    };
    std::expected<Device, AudioStatus> findDevice(AudioDeviceId device);
    template <class T, class F> std::expected<T, AudioStatus> withProcess(AudioProcessId process, F read);
    AudioStatus stopLocked(PulseInput& input, std::unique_lock<std::mutex>& lock);

    std::shared_ptr<PulseListenerHub> hub_;
    std::unique_ptr<PulseProcessModel> model_;
    std::mutex mutex_;
    std::map<AudioStreamId, std::shared_ptr<PulseInput>> inputs_;
    std::map<AudioTapId, std::shared_ptr<PulseTap>> taps_;
};

} // namespace corvane
