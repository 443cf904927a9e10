#pragma once

#include "Platform/AudioSystem.h"
#include "Support/Config/CorvaneConfig.h"

#include <QList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace corvane {

// One enabled watched app's audio at one tick.
struct AppAudioActivity {
    WatchedApp app;
    std::vector<AudioProcessId> processObjects; // in the system's process order
    std::vector<AudioDeviceId> inputDevices;    // what its input-running processes record from, each once
    bool isCapturingInput = false;
    bool isPlayingOutput = false;

    bool operator==(const AppAudioActivity&) const = default;
};

// Detection's view of the audio system: tells its owner whenever the process list or any
// process's running input or output changes, and measures the watched apps on request. A process
// belongs to an app when any of its identifiers begins with the app's bundlePrefix (case-sensitive;
// an empty prefix takes every process). Audio system failures read as silence and are not
// reported. Main thread only.
class AudioProcessMonitor {
public:
    AudioProcessMonitor(AudioSystem& audio, std::function<void()> onChange);
    // Removes its listeners: no onChange after this.
    ~AudioProcessMonitor();

    AudioProcessMonitor(const AudioProcessMonitor&) = delete;
    AudioProcessMonitor& operator=(const AudioProcessMonitor&) = delete;

    // Listens on the process list and on every process in it. Called once; onChange is not called here.
    void start();

    // One record per enabled app, in the given order, measured now.
    std::vector<AppAudioActivity> activity(const QList<WatchedApp>& watchedApps);

    static bool belongs(const QStringList& identifiers, const QString& bundlePrefix);

private:
    void observeNewProcesses();

    AudioSystem& audio_;
    std::function<void()> onChange_;
    std::optional<AudioListenerId> processListListener_;
    std::map<AudioProcessId, AudioListenerId> observedProcesses_;
};

} // namespace corvane
