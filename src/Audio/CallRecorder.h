#pragma once

#include "Audio/AudioLaneSample.h"
#include "Audio/CallIdentifier.h"
#include "Audio/RecordedTrack.h"
#include "Audio/RecorderError.h"
#include "Audio/RecordingJournal.h"
#include "Platform/AudioSystem.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Date.h"

#include <QString>

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace corvane {

class DeviceRecorder;
class ProcessTap;
class SerialQueue;

// What to record.
struct CallSource {
    QString name;                                      // the watched app's name, or a manual recording's
    std::optional<QString> bundleID;                   // absent for a manual recording without an app
    std::vector<AudioProcessId> processObjects;        // the call app's processes; empty when unknown
    std::optional<AudioDeviceId> preferredInputDevice; // absent: the default input device

    bool operator==(const CallSource&) const = default;
};

// One start attempt. A stop that arrives during the start stores its reason here; the first
// reason wins.
class RecordingStartRequest {
public:
    std::optional<QString> cancellationReason() const;
    bool isCancelled() const { return cancellationReason().has_value(); }
    // Stores the reason unless one is stored already.
    void cancel(const QString& reason);

private:
    mutable std::mutex mutex_;
    std::optional<QString> reason_;
};

// What a recording runs on; tests replace the parts.
struct CaptureEnvironment {
    AudioSystem* audio = nullptr;
    Clock* clock = &Clock::system();
    RecordingJournal::Writer write = RecordingJournal::atomicWrite;
    CallIdentifier::RandomSource random = CallIdentifier::systemRandom;
    // Where call folders go; empty: <home>/calls at the time of the start.
    QString callsDirectory;
    // This process's pid, left out of a global tap.
    std::int32_t ownPid = 0;
};

// One recording of one call: the folder, the lease, "meta.json" and two tracks, the microphone
// into "mic.caf" and the call audio from a tap into "system.caf". A track that cannot start does
// not stop the recording while the other runs.
//
// start and stop run on the capture queue; sample() may be called from any thread.
class CallRecorder : public std::enable_shared_from_this<CallRecorder> {
    struct Passkey {};

public:
    // Starts a recording. Fails with RecordingStartCancelledError when the request was cancelled
    // meanwhile, RecorderError when no track could start, or the error of the folder, the lease or
    // the first "meta.json" writes. A failed start leaves either a finalized recording (a track
    // ran) or nothing. When a track ran and its finalization failed, the stopped recorder goes to
    // keepUnfinalized, so that its finalization can be retried.
    using UnfinalizedHandler = std::function<void(std::shared_ptr<CallRecorder>)>;
    static std::expected<std::shared_ptr<CallRecorder>, CaptureError>
    start(CallSource source, std::shared_ptr<RecordingStartRequest> request, SerialQueue& captureQueue,
          const CaptureEnvironment& environment, UnfinalizedHandler keepUnfinalized = {});

    CallRecorder(Passkey, CallSource source, SerialQueue& captureQueue,
                 const CaptureEnvironment& environment);
    ~CallRecorder();

    // Stops both tracks, removes the tap and finalizes "meta.json". Returns the finalization error,
    // or nothing when the call was marked "recorded" and the lock released.
    std::optional<PlatformError> stop(const QString& endedBy);
    // Finalizes again after a failed stop; succeeds at once when already finalized.
    std::expected<void, PlatformError> retryFinalization();
    bool isFinalized() const { return journal_ && journal_->isFinalized(); }

    CaptureSample sample() const;

    const QString& callID() const { return callID_; }
    const CallSource& source() const { return source_; }
    Date startedAt() const { return startedAt_; }
    const QString& directory() const { return directory_; }
    const std::optional<QString>& inputDeviceName() const { return inputDeviceName_; }

    // The peak in the stop line: the shortest text that reads back as the same float, as in 0.5,
    // 1.0 or 1e-05.
    static QString peakText(float peak);

private:
    std::expected<void, CaptureError> begin(const RecordingStartRequest& request,
                                            const UnfinalizedHandler& keepUnfinalized);
    std::expected<void, PlatformError> createFolder();
    void startMicrophone(const RecordingStartRequest& request);
    void startSystemAudio(const RecordingStartRequest& request);
    std::expected<void, CaptureError> startMicrophoneRecorder(AudioDeviceId device,
                                                              const RecordingStartRequest& request);
    std::expected<void, CaptureError> startSystemRecorder(const RecordingStartRequest& request);
    std::expected<std::unique_ptr<DeviceRecorder>, CaptureError>
    makeRecorder(RecordedTrack track, AudioDeviceId device, AudioStreamFormat format,
                 const RecordingStartRequest& request);
    CaptureError fail(CaptureError error, const RecordingStartRequest& request,
                      const UnfinalizedHandler& keepUnfinalized);
    void noteFirstBuffer(RecordedTrack track, Date at);
    bool anyTrackRuns() const { return micRecorder_ || systemRecorder_; }

    CallSource source_;
    SerialQueue& captureQueue_;
    CaptureEnvironment environment_;
    Date startedAt_;
    QString callID_;
    QString directory_;
    std::unique_ptr<RecordingJournal> journal_;
    std::unique_ptr<ProcessTap> tap_;
    std::unique_ptr<DeviceRecorder> systemRecorder_;
    std::unique_ptr<DeviceRecorder> micRecorder_;
    std::optional<QString> systemStartError_;
    std::optional<QString> micStartError_;
    std::optional<QString> inputDeviceName_;
};

} // namespace corvane
