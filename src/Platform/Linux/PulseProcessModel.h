#pragma once

// The audio processes and input devices as the server last reported them. A connection of its
// own follows the server's change events and keeps the view current; when the server goes away
// the view empties and the model reconnects in the background.

#include "Platform/AudioSystem.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane {

class PulseConnection;
struct PulseSnapshot;
struct PulseStream;

struct PulseProcessView {
    struct Process {
        AudioProcessId id = noAudioObject;
        std::int32_t pid = 0;
        QStringList identifiers;
        bool runsInput = false;
        bool runsOutput = false;
        std::vector<AudioDeviceId> inputDevices;
    };
    struct Device {
        AudioDeviceId id = noAudioObject;
        QString name; // the server's source name
        QString description;
        AudioStreamFormat format;
        bool isMonitor = false;
    };

    std::vector<Process> processes; // older first
    std::vector<Device> devices;
    AudioDeviceId defaultInput = noAudioObject;

    const Process* process(AudioProcessId id) const;
    const Device* device(AudioDeviceId id) const;

    // Groups the snapshot's streams into processes.
    static PulseProcessView from(const PulseSnapshot& snapshot,
                                 const std::function<QStringList(const PulseStream&)>& identify);
};

struct PulseProcessChanges {
    bool listChanged = false;
    std::vector<AudioProcessId> stateChanged; // processes whose running input or output changed
    bool isEmpty() const { return !listChanged && stateChanged.empty(); }
    static PulseProcessChanges between(const PulseProcessView& before, const PulseProcessView& after);
};

class PulseProcessModel {
public:
    // `onChanges` runs on a backend thread, once per burst of server events.
    explicit PulseProcessModel(std::function<void(const PulseProcessChanges&)> onChanges);
    ~PulseProcessModel();

    // The current view, or the status that explains why there is none (no server).
    std::expected<std::shared_ptr<const PulseProcessView>, AudioStatus> view() const;

private:
    void supervise();
    void refresh(PulseConnection& connection);
    void publish(std::shared_ptr<const PulseProcessView> next, AudioStatus status);
    QStringList identify(const PulseStream& stream);

    std::function<void(const PulseProcessChanges&)> onChanges_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<const PulseProcessView> view_ = std::make_shared<PulseProcessView>();
    AudioStatus status_ = audioNoError;
    bool firstAttemptDone_ = false;
    bool stopping_ = false;
    bool broken_ = false;
    // Touched on the loop thread only.
    bool refreshing_ = false;
    bool dirty_ = false;
    QHash<QString, QStringList> identifierCache_;
    std::thread thread_;
};

} // namespace corvane
