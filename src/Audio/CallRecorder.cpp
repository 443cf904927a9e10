#include "Audio/CallRecorder.h"

#include "Audio/AudioQAHooks.h"
#include "Audio/DeviceRecorder.h"
#include "Audio/ProcessTap.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/SerialQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace corvane {

namespace {
// Draws of a new suffix before a start gives up; a collision is already a one in 16 million event.
constexpr int maximumIdDraws = 32;

PlatformError folderError(const QString& path, const QString& reason) {
    return PlatformError{reason, QStringLiteral("creating %1: %2").arg(path, reason)};
}
} // namespace

std::optional<QString> RecordingStartRequest::cancellationReason() const {
    std::lock_guard lock(mutex_);
    return reason_;
}

void RecordingStartRequest::cancel(const QString& reason) {
    std::lock_guard lock(mutex_);
    if (!reason_)
        reason_ = reason;
}

CallRecorder::CallRecorder(Passkey, CallSource source, SerialQueue& captureQueue,
                           const CaptureEnvironment& environment)
    : source_(std::move(source)), captureQueue_(captureQueue), environment_(environment),
      startedAt_(environment.clock->now()) {}

CallRecorder::~CallRecorder() = default;

std::expected<std::shared_ptr<CallRecorder>, CaptureError>
CallRecorder::start(CallSource source, std::shared_ptr<RecordingStartRequest> request,
                    SerialQueue& captureQueue, const CaptureEnvironment& environment,
                    UnfinalizedHandler keepUnfinalized) {
    auto recorder = std::make_shared<CallRecorder>(Passkey{}, std::move(source), captureQueue, environment);
    if (auto begun = recorder->begin(*request, keepUnfinalized); !begun)
        return std::unexpected(begun.error());
    return recorder;
}

std::expected<void, CaptureError> CallRecorder::begin(const RecordingStartRequest& request,
                                                      const UnfinalizedHandler& keepUnfinalized) {
    if (auto created = createFolder(); !created)
        return std::unexpected(created.error());
    journal_ = std::make_unique<RecordingJournal>(callID_, directory_, startedAt_, source_.name,
                                                  source_.bundleID, environment_.write);
    auto lease = RecordingLease::take(directory_);
    if (!lease) {
        // The folder was created just now and is still empty; it is ours to take back.
        QDir().rmdir(directory_);
        return std::unexpected(PlatformError{
            lease.error(),
            QStringLiteral("taking the recording lock of %1: %2").arg(directory_, lease.error())});
    }
    journal_->setLease(std::move(*lease));

    const auto cancelled = [&] { return request.isCancelled(); };
    if (cancelled())
        return std::unexpected(fail(RecordingStartCancelledError{}, request, keepUnfinalized));
    if (auto written = journal_->writeRecording(); !written)
        return std::unexpected(fail(written.error(), request, keepUnfinalized));

    startMicrophone(request);
    if (cancelled())
        return std::unexpected(fail(RecordingStartCancelledError{}, request, keepUnfinalized));
    if (auto written = journal_->writeRecording(); !written)
        return std::unexpected(fail(written.error(), request, keepUnfinalized));

    startSystemAudio(request);
    if (cancelled())
        return std::unexpected(fail(RecordingStartCancelledError{}, request, keepUnfinalized));
    if (!anyTrackRuns())
        return std::unexpected(
            fail(RecorderError{QStringLiteral("Neither the call audio nor the microphone could be captured")},
                 request, keepUnfinalized));
    if (auto written = journal_->writeRecording(); !written)
        return std::unexpected(fail(written.error(), request, keepUnfinalized));

    Log::info(QStringLiteral("recording %1: system=%2 mic=%3")
                  .arg(callID_, systemRecorder_ ? QStringLiteral("true") : QStringLiteral("false"),
                       Log::value(inputDeviceName_.value_or(QStringLiteral("none")))));
    return {};
}

std::expected<void, PlatformError> CallRecorder::createFolder() {
    const QString calls =
        environment_.callsDirectory.isEmpty() ? CorvanePaths::callsDirectory() : environment_.callsDirectory;
    if (!QDir().mkpath(calls))
        return std::unexpected(folderError(calls, QStringLiteral("The calls folder could not be created")));
    // The folder is created exclusively: an id that names an existing folder is drawn again, so a
    // recording never writes into, or later deletes, a folder it did not create.
    for (int draw = 0; draw < maximumIdDraws; ++draw) {
        const QString id = CallIdentifier::make(startedAt_, source_.name, environment_.random);
        const QString path = QDir(calls).filePath(id);
        if (::mkdir(QFile::encodeName(path).constData(), 0755) == 0) {
            callID_ = id;
            directory_ = path;
            return {};
        }
        if (errno != EEXIST)
            return std::unexpected(folderError(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return std::unexpected(folderError(calls, QStringLiteral("No unused call identifier could be drawn")));
}

CaptureError CallRecorder::fail(CaptureError error, const RecordingStartRequest& request,
                                const UnfinalizedHandler& keepUnfinalized) {
    if (anyTrackRuns()) {
        // The tracks are kept as a finished recording; one whose "meta.json" could not be
        // finalized still holds its lock and must get another chance.
        if (stop(request.cancellationReason().value_or(QStringLiteral("stop"))) && keepUnfinalized)
            keepUnfinalized(shared_from_this());
    } else
        journal_->abandon();
    return error;
}

void CallRecorder::startMicrophone(const RecordingStartRequest& request) {
    if (request.isCancelled())
        return;
    AudioDeviceId device = source_.preferredInputDevice.value_or(noAudioObject);
    if (device == noAudioObject)
        device = environment_.audio->defaultInputDevice().value_or(noAudioObject);
    if (device == noAudioObject) {
        micStartError_ = L10n::text("No input device is available.");
        Log::error(QStringLiteral("no input device available for the microphone track"));
        return;
    }
    auto started = startMicrophoneRecorder(device, request);
    if (started || isCancellation(started.error()))
        return;
    micStartError_ = description(started.error());
    Log::error(QStringLiteral("microphone capture unavailable: ") + Log::value(*micStartError_));
}

std::expected<void, CaptureError>
CallRecorder::startMicrophoneRecorder(AudioDeviceId device, const RecordingStartRequest& request) {
    AudioSystem& audio = *environment_.audio;
    if (auto qa = QAHooks::failTrackIfRequested(RecordedTrack::mic); !qa)
        return std::unexpected(qa.error());
    const auto format = audio.inputFormat(device);
    if (!format)
        return std::unexpected(AudioSystemError{QStringLiteral("Reading stream format"), format.error()});
    auto recorder = makeRecorder(RecordedTrack::mic, device, *format, request);
    if (!recorder)
        return std::unexpected(recorder.error());
    micRecorder_ = std::move(*recorder);
    if (const auto name = audio.deviceName(device); name && !name->isEmpty())
        inputDeviceName_ = *name;
    journal_->registerTrack(RecordedTrack::mic, inputDeviceName_);
    return {};
}

void CallRecorder::startSystemAudio(const RecordingStartRequest& request) {
    auto started = startSystemRecorder(request);
    if (started)
        return;
    if (tap_) {
        tap_->destroy();
        tap_.reset();
    }
    if (isCancellation(started.error()))
        return;
    systemStartError_ = description(started.error());
    Log::error(QStringLiteral("system audio capture unavailable: ") + Log::value(*systemStartError_));
}

std::expected<void, CaptureError> CallRecorder::startSystemRecorder(const RecordingStartRequest& request) {
    AudioSystem& audio = *environment_.audio;
    AudioTapTarget target{AudioTapTarget::Kind::mixdown, source_.processObjects};
    if (target.processes.empty()) {
        // Everything but this application, so that its own sounds stay out of the call's track.
        target.kind = AudioTapTarget::Kind::globalExcluding;
        const std::int32_t pid =
            environment_.ownPid > 0 ? environment_.ownPid : std::int32_t(QCoreApplication::applicationPid());
        if (const AudioProcessId own = audio.processForPid(pid).value_or(noAudioObject); own != noAudioObject)
            target.processes.push_back(own);
    }
    if (request.isCancelled())
        return std::unexpected(RecordingStartCancelledError{});
    if (auto qa = QAHooks::failTrackIfRequested(RecordedTrack::system); !qa)
        return std::unexpected(qa.error());
    auto tap = ProcessTap::create(audio, target);
    if (!tap)
        return std::unexpected(tap.error());
    tap_ = std::move(*tap);
    auto recorder = makeRecorder(RecordedTrack::system, tap_->device(), tap_->format(), request);
    if (!recorder)
        return std::unexpected(recorder.error());
    systemRecorder_ = std::move(*recorder);
    journal_->registerTrack(RecordedTrack::system, std::nullopt);
    return {};
}

std::expected<std::unique_ptr<DeviceRecorder>, CaptureError>
CallRecorder::makeRecorder(RecordedTrack track, AudioDeviceId device, AudioStreamFormat format,
                           const RecordingStartRequest& request) {
    const QString path = QDir(directory_).filePath(fileName(track));
    auto recorder = DeviceRecorder::create(*environment_.audio, rawValue(track), device, format, path,
                                           *environment_.clock);
    if (!recorder)
        return std::unexpected(recorder.error());
    // Notices hop to the capture queue, which the recorder's queue never waits for; they hold
    // this recorder weakly, so one that arrives after it is gone does nothing.
    std::weak_ptr<CallRecorder> weak = weak_from_this();
    SerialQueue* captureQueue = &captureQueue_;
    (*recorder)->setOnFirstBuffer([weak, captureQueue, track](Date at) {
        captureQueue->async([weak, track, at] {
            if (auto self = weak.lock())
                self->noteFirstBuffer(track, at);
        });
    });
    if (auto started = (*recorder)->start([&request] { return !request.isCancelled(); }); !started) {
        // The recorder never ran, so its file is empty, and ours: the folder is new.
        recorder->reset();
        QFile::remove(path);
        return std::unexpected(started.error());
    }
    return recorder;
}

void CallRecorder::noteFirstBuffer(RecordedTrack track, Date at) {
    if (auto published = journal_->publishFirstBuffer(track, at); !published)
        Log::error(QStringLiteral("recording the %1 start of %2 failed: %3")
                       .arg(rawValue(track), callID_, Log::value(published.error().description())));
}

std::optional<PlatformError> CallRecorder::stop(const QString& endedBy) {
    const Date endedAt = environment_.clock->now();
    if (micRecorder_)
        micRecorder_->stop();
    if (systemRecorder_)
        systemRecorder_->stop();
    if (tap_)
        tap_->destroy();
    for (const auto& [track, recorder] : {std::pair{RecordedTrack::mic, micRecorder_.get()},
                                          std::pair{RecordedTrack::system, systemRecorder_.get()}}) {
        if (!recorder)
            continue;
        if (const auto at = recorder->startedAt())
            journal_->noteFirstBuffer(track, *at);
    }
    const auto peak = [](const std::unique_ptr<DeviceRecorder>& recorder) {
        return peakText(recorder ? recorder->sample().peak : -1.0f);
    };
    const auto seconds = static_cast<long long>(std::trunc(secondsBetween(startedAt_, endedAt)));
    Log::info(QStringLiteral("stopped %1 after %2s, peaks: system=%3 mic=%4")
                  .arg(callID_, QString::number(seconds), peak(systemRecorder_), peak(micRecorder_)));
    // Tracks that all stopped on their own (the sound server went away) hold audio up to then.
    std::optional<Date> tracksEndedAt;
    for (const auto* recorder : {micRecorder_.get(), systemRecorder_.get()}) {
        if (!recorder)
            continue;
        const auto ended = recorder->endedAt();
        if (!ended) {
            tracksEndedAt.reset();
            break;
        }
        if (!tracksEndedAt || secondsBetween(*tracksEndedAt, *ended) > 0)
            tracksEndedAt = ended;
    }
    if (auto finalized = journal_->finalize(endedAt, endedBy, tracksEndedAt); !finalized) {
        Log::error(QStringLiteral("finalizing %1 failed, the tracks and the recording lock were kept: %2")
                       .arg(callID_, Log::value(finalized.error().description())));
        return finalized.error();
    }
    return std::nullopt;
}

std::expected<void, PlatformError> CallRecorder::retryFinalization() {
    return journal_->retryFinalization();
}

CaptureSample CallRecorder::sample() const {
    const auto lane = [](const std::unique_ptr<DeviceRecorder>& recorder,
                         const std::optional<QString>& startError) -> std::optional<AudioLaneSample> {
        if (recorder)
            return recorder->sample();
        if (startError) {
            AudioLaneSample failed;
            failed.error = startError;
            return failed;
        }
        return std::nullopt;
    };
    return CaptureSample{callID_, lane(micRecorder_, micStartError_),
                         lane(systemRecorder_, systemStartError_), inputDeviceName_,
                         secondsBetween(startedAt_, environment_.clock->now())};
}

QString CallRecorder::peakText(float peak) {
    if (std::isnan(peak))
        return QStringLiteral("nan");
    if (std::isinf(peak))
        return peak > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (peak == 0)
        return std::signbit(peak) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    char buffer[48];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(peak), std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const auto e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.')
            digits += c;
    const int exponent = std::stoi(text.substr(e + 1));
    std::string out;
    if (exponent < -4 || exponent >= 16) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        out += std::string("e") + (exponent < 0 ? '-' : '+') + (magnitude < 10 ? "0" : "") +
               std::to_string(magnitude);
    } else if (exponent < 0) {
        out = "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
    } else if (digits.size() <= std::size_t(exponent) + 1) {
        out = digits + std::string(std::size_t(exponent) + 1 - digits.size(), '0') + ".0";
    } else {
        out = digits.substr(0, std::size_t(exponent) + 1) + "." + digits.substr(std::size_t(exponent) + 1);
    }
    return QString::fromStdString((peak < 0 ? "-" : "") + out);
}

} // namespace corvane
