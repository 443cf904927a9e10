#include "Audio/CaptureController.h"

#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"

#include <chrono>
#include <condition_variable>

namespace corvane {

CaptureController::CaptureController(CaptureEnvironment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {}

CaptureController::~CaptureController() {
    queue_.sync([this] { stopCurrent(QStringLiteral("stop")); });
}

template <class T> void CaptureController::complete(std::function<void(T)> completion, T result) {
    if (!completion)
        return;
    MainThread::post(this, [completion = std::move(completion), result = std::move(result)]() mutable {
        completion(std::move(result));
    });
}

void CaptureController::start(CallSource source, std::function<void(StartResult)> completion) {
    auto request = std::make_shared<RecordingStartRequest>();
    {
        std::lock_guard lock(pendingMutex_);
        if (pendingRequest_) {
            complete<StartResult>(std::move(completion),
                                  std::unexpected(RecorderError{QStringLiteral(
                                      "The previous recording is still starting or stopping")}));
            return;
        }
        pendingRequest_ = request;
    }
    queue_.async([this, source = std::move(source), request, completion = std::move(completion)]() mutable {
        StartResult result = std::unexpected(RecordingStartCancelledError{});
        if (request->isCancelled())
            result = std::unexpected(RecordingStartCancelledError{});
        else if (recorder_)
            result = std::unexpected(RecorderError{QStringLiteral("A recording is already active")});
        else
            result =
                CallRecorder::start(std::move(source), request, queue_, environment_,
                                    [this](auto stopped) { unfinalized_.push_back(std::move(stopped)); });
        {
            std::lock_guard lock(pendingMutex_);
            pendingRequest_.reset();
        }
        if (result) {
            recorder_ = *result;
            std::lock_guard lock(recorderMutex_);
            publishedRecorder_ = *result;
        }
        complete<StartResult>(std::move(completion), std::move(result));
    });
}

void CaptureController::cancelPendingStart(const QString& reason) {
    std::lock_guard lock(pendingMutex_);
    if (pendingRequest_)
        pendingRequest_->cancel(reason);
}

std::optional<RecordingStop> CaptureController::stopCurrent(const QString& reason) {
    if (!recorder_)
        return std::nullopt;
    {
        std::lock_guard lock(recorderMutex_);
        publishedRecorder_.reset();
    }
    auto error = recorder_->stop(reason);
    if (error)
        unfinalized_.push_back(recorder_);
    RecordingStop stop{recorder_->callID(), std::move(error)};
    recorder_.reset();
    return stop;
}

void CaptureController::stop(const QString& reason, StopCompletion completion) {
    cancelPendingStart(reason);
    queue_.async([this, reason, completion = std::move(completion)]() mutable {
        complete<std::optional<RecordingStop>>(std::move(completion), stopCurrent(reason));
    });
}

SynchronousStop CaptureController::stopSynchronously(const QString& reason, double timeoutSeconds,
                                                     StopCompletion whenFinishedLate) {
    cancelPendingStart(reason);
    struct Progress {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<RecordingStop> stop;
        bool finished = false;
        bool callerGaveUp = false;
    };
    auto progress = std::make_shared<Progress>();
    queue_.async([this, reason, progress, whenFinishedLate = std::move(whenFinishedLate)]() mutable {
        auto stop = stopCurrent(reason);
        bool late = false;
        {
            std::lock_guard lock(progress->mutex);
            progress->stop = stop;
            progress->finished = true;
            late = progress->callerGaveUp;
        }
        progress->done.notify_all();
        if (late && whenFinishedLate)
            MainThread::post(
                this, [whenFinishedLate = std::move(whenFinishedLate), stop] { whenFinishedLate(stop); });
    });

    std::unique_lock lock(progress->mutex);
    const auto timeout = std::chrono::duration<double>(std::max(0.0, timeoutSeconds));
    progress->done.wait_for(lock, timeout, [&] { return progress->finished; });
    if (progress->finished)
        return SynchronousStop::finished(progress->stop);
    progress->callerGaveUp = true;
    return SynchronousStop::expired();
}

void CaptureController::retryFinalization(std::function<void(std::vector<RecordingStop>)> completion) {
    queue_.async([this, completion = std::move(completion)]() mutable {
        std::vector<RecordingStop> stops;
        std::vector<std::shared_ptr<CallRecorder>> waiting;
        for (const auto& recorder : unfinalized_) {
            auto retried = recorder->retryFinalization();
            if (!retried) {
                Log::error(
                    QStringLiteral("finalizing %1 failed, the tracks and the recording lock were kept: %2")
                        .arg(recorder->callID(), Log::value(retried.error().description())));
                waiting.push_back(recorder);
                stops.push_back({recorder->callID(), retried.error()});
            } else {
                stops.push_back({recorder->callID(), std::nullopt});
            }
        }
        unfinalized_ = std::move(waiting);
        complete<std::vector<RecordingStop>>(std::move(completion), std::move(stops));
    });
}

std::optional<CaptureSample> CaptureController::sample() const {
    std::lock_guard lock(recorderMutex_);
    if (!publishedRecorder_)
        return std::nullopt;
    return publishedRecorder_->sample();
}

int CaptureController::unfinalizedCount() {
    return queue_.sync([this] { return int(unfinalized_.size()); });
}

} // namespace corvane
