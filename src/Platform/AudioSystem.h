#pragma once

#include "Platform/AudioSystemError.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <vector>

namespace corvane {

class SerialQueue;

// Handles of the audio system. 0 never names anything ("none", "unknown"). Backends hand out their
// own handles (a PulseAudio source index or a pid is mapped to a nonzero handle); processes,
// devices, taps and input streams never share a handle while they exist.
using AudioObjectId = std::uint32_t;
using AudioProcessId = AudioObjectId; // one audio process (on Linux: the pid behind its streams)
using AudioDeviceId = AudioObjectId;  // something to record from: an input device or a tap
using AudioTapId = AudioObjectId;     // a tap is also an AudioDeviceId that installInput accepts
using AudioStreamId = AudioObjectId;  // an installed input callback
using AudioListenerId = std::uint64_t;

inline constexpr AudioObjectId noAudioObject = 0;

// The format in which a device or tap delivers its buffers: 32-bit float samples, interleaved.
struct AudioStreamFormat {
    double sampleRate = 0;
    std::uint32_t channels = 0;

    bool operator==(const AudioStreamFormat&) const = default;
};

// One buffer delivered by an input stream. The samples are borrowed: valid only during the
// callback. A well-formed buffer has samples.size() == frames * channels and the channels and rate
// of the format the device reported; a backend passes on what it got, so receivers check.
// Why a stream stopped delivering on its own. An end notice is a buffer with no frames and an
// `ended` other than none; nothing follows it.
enum class AudioInputEnd {
    none,
    serverStopped, // the sound server went away
    deviceGone,    // the device (or what a tap follows) vanished
};

struct AudioInputBuffer {
    std::span<const float> samples; // interleaved, frame after frame
    std::uint32_t frames = 0;
    std::uint32_t channels = 0;
    double sampleRate = 0;
    std::int64_t hostTimeNanos = 0; // capture time of the first frame, on Clock::hostTimeNanos's base
    bool hostTimeValid = false;     // false: hostTimeNanos is not to be trusted
    AudioInputEnd ended = AudioInputEnd::none;
};

using AudioInputCallback = std::function<void(const AudioInputBuffer&)>;

// What a tap captures, mixed down to one channel.
struct AudioTapTarget {
    enum class Kind {
        mixdown,         // the output of exactly these processes
        globalExcluding, // the output of every process except these; an empty list excludes nothing
    };
    Kind kind = Kind::mixdown;
    std::vector<AudioProcessId> processes;

    bool operator==(const AudioTapTarget&) const = default;
};

// The system's audio, as the detection and capture code sees it. Every call may be made from any
// thread (backends lock internally) unless its comment says otherwise, and none blocks for long.
// Failures come back as a nonzero AudioStatus; callers that raise them wrap the status in an
// AudioSystemError naming their own operation.
class AudioSystem {
public:
    virtual ~AudioSystem() = default;

    // --- processes -------------------------------------------------------------------------
    // The processes that have (or had, and still hold) audio streams, in a stable order: older
    // processes first.
    virtual std::expected<std::vector<AudioProcessId>, AudioStatus> processes() = 0;
    // The operating system's pid of an audio process.
    virtual std::expected<std::int32_t, AudioStatus> processPid(AudioProcessId process) = 0;
    // Every identifier the process goes by, most specific first (on Linux the Flatpak app id, Snap
    // name, .desktop id, application.id, executable name, and their aliases for other platforms).
    // A watched app's prefix matches when any of them starts with it.
    virtual std::expected<QStringList, AudioStatus> processIdentifiers(AudioProcessId process) = 0;
    // Whether the process records from a real input device now (a monitor of an output does not
    // count), and whether it plays audio now (uncorked streams only).
    virtual std::expected<bool, AudioStatus> processRunsInput(AudioProcessId process) = 0;
    virtual std::expected<bool, AudioStatus> processRunsOutput(AudioProcessId process) = 0;
    // The input devices the process records from now.
    virtual std::expected<std::vector<AudioDeviceId>, AudioStatus>
    processInputDevices(AudioProcessId process) = 0;
    // The audio process of a pid; noAudioObject when that pid has no audio streams.
    virtual std::expected<AudioProcessId, AudioStatus> processForPid(std::int32_t pid) = 0;

    // --- devices -----------------------------------------------------------------------------
    // The default input device; noAudioObject when there is none.
    virtual std::expected<AudioDeviceId, AudioStatus> defaultInputDevice() = 0;
    // A device's name for people ("USB Headset"). Never an empty text on success.
    virtual std::expected<QString, AudioStatus> deviceName(AudioDeviceId device) = 0;
    // The format in which the device's (or a tap's) input stream will deliver buffers.
    virtual std::expected<AudioStreamFormat, AudioStatus> inputFormat(AudioDeviceId device) = 0;

    // --- input streams -----------------------------------------------------------------------
    // Installs a callback for the device's (or a tap's) input. The callback runs on `queue`, one
    // buffer at a time in capture order, only between startInput and stopInput. The queue must
    // outlive the stream; the callbacks are owned by the backend until destroyInput returns.
    // `arrival`, when given, sees each buffer first, as it arrives, on the backend's own thread: it
    // must be quick and never block. With it a backend may hand `callback` consecutive buffers
    // joined into one (at most a fragment's worth), so that the queue wakes once per fragment; a
    // stop hands over what was joined so far.
    virtual std::expected<AudioStreamId, AudioStatus> installInput(AudioDeviceId device, SerialQueue& queue,
                                                                   AudioInputCallback callback,
                                                                   AudioInputCallback arrival = {}) = 0;
    // Starts delivering buffers. A failed start leaves the stream installed and stopped.
    virtual AudioStatus startInput(AudioStreamId stream) = 0;
    // Stops delivering. Buffers already handed to the queue may still arrive; no new ones do.
    virtual AudioStatus stopInput(AudioStreamId stream) = 0;
    // Stops (when running) and removes the stream and its callback. After it returns no callback
    // starts; one already running on the queue may still finish (sync on the queue to wait).
    virtual AudioStatus destroyInput(AudioStreamId stream) = 0;

    // --- taps --------------------------------------------------------------------------------
    // Creates a tap: a mono mix of the target's output, following the processes' streams as they
    // appear and vanish. The captured processes stay audible. The tap id is also an input device
    // for inputFormat and installInput. The caller owns the tap until destroyTap.
    virtual std::expected<AudioTapId, AudioStatus> createTap(const AudioTapTarget& target) = 0;
    // The tap's format: one channel, the rate the backend mixes at.
    virtual std::expected<AudioStreamFormat, AudioStatus> tapFormat(AudioTapId tap) = 0;
    // Destroys the tap. Its input streams must be destroyed first.
    virtual AudioStatus destroyTap(AudioTapId tap) = 0;

    // --- change listeners --------------------------------------------------------------------
    // Listeners run on the main thread, never while the backend holds a lock, so they may call
    // back into the audio system. A listener is kept until removeListener, after which it is never
    // called again; removing one from inside a listener is allowed.
    // Called when the process list changed (a process appeared or vanished).
    virtual AudioListenerId addProcessListListener(std::function<void()> listener) = 0;
    // Called when the process starts or stops running input or output.
    virtual AudioListenerId addProcessStateListener(AudioProcessId process,
                                                    std::function<void()> listener) = 0;
    virtual void removeListener(AudioListenerId listener) = 0;
};

} // namespace corvane
