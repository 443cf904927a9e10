#pragma once

#include "Audio/AudioLaneSample.h"
#include "Audio/RecorderError.h"
#include "Platform/AudioSystem.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Date.h"

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class SerialQueue;

// Records one device (or tap) into one track file: 16 kHz mono 16-bit CAF. Buffers are mixed to
// mono, resampled, padded with silence where the device delivered nothing for a while, and
// written on the recorder's own queue ("dev.tavlo.corvane.recorder.<label>"). The meters' levels
// are taken as buffers arrive, on the audio system's thread, so the system may hand the queue
// a fragment's buffers at once. The file's header is brought up to date every second of audio and
// the file synced every few seconds, so a crash loses at most about the last second.
//
// start, stop, startedAt, framesWritten and drain are called on the owner's queue, never on the
// recorder's; sample may be read from any thread.
class DeviceRecorder {
public:
    // Fails with RecorderError "The <label> audio format is not supported" when the format cannot
    // be converted, or a PlatformError when the file cannot be created. Nothing is started.
    static std::expected<std::unique_ptr<DeviceRecorder>, CaptureError>
    create(AudioSystem& audio, QString label, AudioDeviceId device, AudioStreamFormat format,
           QString outputPath, Clock& clock = Clock::system());
    // Stops first when still running.
    ~DeviceRecorder();

    DeviceRecorder(const DeviceRecorder&) = delete;
    DeviceRecorder& operator=(const DeviceRecorder&) = delete;

    const QString& label() const;
    // Set before start: called once, on the recorder's queue, with the wall-clock time of the first
    // buffer. It must not block there.
    void setOnFirstBuffer(std::function<void(Date)> onFirstBuffer);

    // Installs the input callback and starts the device. shouldContinue is asked before installing
    // and again before starting; a false answer gives RecordingStartCancelledError. A failed start
    // leaves nothing installed. Fails with RecorderError "The audio recorder cannot be started
    // twice" once started or stopped; AudioSystemError "Attaching to the <label> device" or
    // "Starting the <label> device".
    std::expected<void, CaptureError> start(const std::function<bool()>& shouldContinue);
    // Stops the device, writes the buffers it had handed over and what the resampler still holds,
    // removes the callback and closes the file. Harmless when never started and when called again.
    void stop();

    // The wall-clock time of the first buffer.
    std::optional<Date> startedAt() const;
    // When the stream stopped on its own (the sound server went away, the device vanished).
    std::optional<Date> endedAt() const;
    // The meters' view: each buffer's level is shown in short slices, one after the other from
    // the buffer's arrival, and every time is the host time from which that slice is shown.
    AudioLaneSample sample() const;
    // Frames in the file so far (audio and inserted silence).
    std::int64_t framesWritten() const;
    // Waits until the buffers delivered so far have been handled (tools and tests).
    void drain() const;

    static constexpr double outputRate = 16000.0;

    struct Core;

private:
    DeviceRecorder(AudioSystem& audio, AudioDeviceId device, std::unique_ptr<SerialQueue> queue,
                   std::shared_ptr<Core> core);
    void removeStream();

    AudioSystem& audio_;
    AudioDeviceId device_;
    std::unique_ptr<SerialQueue> queue_;
    std::shared_ptr<Core> core_;
    AudioStreamId stream_ = noAudioObject;
    bool stopped_ = false;
};

} // namespace corvane
