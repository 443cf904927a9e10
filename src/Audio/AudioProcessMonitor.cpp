#include "Audio/AudioProcessMonitor.h"

#include "Audio/AudioProperties.h"

#include <algorithm>

namespace corvane {

AudioProcessMonitor::AudioProcessMonitor(AudioSystem& audio, std::function<void()> onChange)
    : audio_(audio), onChange_(std::move(onChange)) {}

AudioProcessMonitor::~AudioProcessMonitor() {
    if (processListListener_)
        audio_.removeListener(*processListListener_);
    for (const auto& [process, listener] : observedProcesses_)
        audio_.removeListener(listener);
}

void AudioProcessMonitor::start() {
    if (processListListener_)
        return;
    processListListener_ = audio_.addProcessListListener([this] {
        observeNewProcesses();
        if (onChange_)
            onChange_();
    });
    observeNewProcesses();
}

void AudioProcessMonitor::observeNewProcesses() {
    const auto current = AudioProperties::processList(audio_);
    std::map<AudioProcessId, AudioListenerId> observed;
    for (AudioProcessId process : current) {
        if (auto it = observedProcesses_.find(process); it != observedProcesses_.end()) {
            observed.insert(observedProcesses_.extract(it));
            continue;
        }
        observed[process] = audio_.addProcessStateListener(process, [this] {
            if (onChange_)
                onChange_();
        });
    }
    // Departed processes can no longer change; their listeners go with them.
    for (const auto& [process, listener] : observedProcesses_)
        audio_.removeListener(listener);
    observedProcesses_ = std::move(observed);
}

bool AudioProcessMonitor::belongs(const QStringList& identifiers, const QString& bundlePrefix) {
    if (bundlePrefix.isEmpty())
        return true;
    return std::ranges::any_of(identifiers, [&](const QString& id) { return id.startsWith(bundlePrefix); });
}

std::vector<AppAudioActivity> AudioProcessMonitor::activity(const QList<WatchedApp>& watchedApps) {
    struct Seen {
        AudioProcessId process;
        QStringList identifiers;
    };
    std::vector<Seen> processes;
    for (AudioProcessId process : AudioProperties::processList(audio_))
        processes.push_back({process, AudioProperties::identifiers(audio_, process)});

    std::vector<AppAudioActivity> records;
    for (const WatchedApp& app : watchedApps) {
        if (!app.enabled)
            continue;
        AppAudioActivity record{app, {}, {}, false, false};
        for (const Seen& seen : processes)
            if (belongs(seen.identifiers, app.bundlePrefix))
                record.processObjects.push_back(seen.process);
        for (AudioProcessId process : record.processObjects) {
            if (!AudioProperties::runsInput(audio_, process))
                continue;
            record.isCapturingInput = true;
            for (AudioDeviceId device : AudioProperties::inputDevices(audio_, process))
                if (std::ranges::find(record.inputDevices, device) == record.inputDevices.end())
                    record.inputDevices.push_back(device);
        }
        record.isPlayingOutput = std::ranges::any_of(record.processObjects, [&](AudioProcessId process) {
            return AudioProperties::runsOutput(audio_, process);
        });
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace corvane
