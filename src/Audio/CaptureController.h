#pragma once

#include "Audio/CallRecorder.h"
#include "Support/Foundation/SerialQueue.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace corvane {

// The result of stopping one recorder.
struct RecordingStop {
    QString callID;
    std::optional<PlatformError> finalizationError; // absent: "meta.json" was finalized

    bool operator==(const RecordingStop&) const = default;
};

// The result of a blocking stop: finished (with the stop, absent when nothing recorded) or timed out.
struct SynchronousStop {
    bool timedOut = false;
    std::optional<RecordingStop> stop;

    static SynchronousStop finished(std::optional<RecordingStop> stop) { return {false, std::move(stop)}; }
    // The wait ended first; the stop goes on and reports late.
    static SynchronousStop expired() { return {true, std::nullopt}; }
    bool operator==(const SynchronousStop&) const = default;
};

// The single entry to recording. It owns at most one running CallRecorder and the stopped ones
// whose "meta.json" is not finalized yet, and runs every start, stop and finalization on its
// capture queue, so they never overlap. Called on the main thread; results come back there.
class CaptureController : public QObject {
    Q_OBJECT

public:
    static constexpr const char* queueLabel = "dev.tavlo.corvane.capture";

    using StartResult = std::expected<std::shared_ptr<CallRecorder>, CaptureError>;
    using StopCompletion = std::function<void(std::optional<RecordingStop>)>;

    explicit CaptureController(CaptureEnvironment environment, QObject* parent = nullptr);
    // Waits for the queue's work; a recording still running is stopped with "stop".
    ~CaptureController() override;

    // Starts a recording. Refused at once while another start is pending, and on the queue while
    // a recording runs.
    void start(CallSource source, std::function<void(StartResult)> completion);
    // Cancels a pending start with the reason, then stops the running recording.
    void stop(const QString& reason, StopCompletion completion);
    // The same, waiting at most `timeoutSeconds`. A stop that ends later reports through
    // whenFinishedLate on the main thread; exactly one of the two ever carries the result.
    SynchronousStop stopSynchronously(const QString& reason, double timeoutSeconds,
                                      StopCompletion whenFinishedLate = {});
    // Finalizes the recorders whose finalization failed, oldest first; one stop per recorder.
    void retryFinalization(std::function<void(std::vector<RecordingStop>)> completion);

    // The running recording's poll; absent when nothing records. Any thread.
    std::optional<CaptureSample> sample() const;
    // How many stopped recordings wait for finalization (waits for the queue).
    int unfinalizedCount();
    // The capture queue, on which every start, stop and finalization runs.
    SerialQueue& queue() { return queue_; }

private:
    void cancelPendingStart(const QString& reason);
    std::optional<RecordingStop> stopCurrent(const QString& reason);
    template <class T> void complete(std::function<void(T)> completion, T result);

    CaptureEnvironment environment_;
    // Only on the queue.
    std::shared_ptr<CallRecorder> recorder_;
    std::vector<std::shared_ptr<CallRecorder>> unfinalized_;

    mutable std::mutex pendingMutex_;
    std::shared_ptr<RecordingStartRequest> pendingRequest_;
    mutable std::mutex recorderMutex_;
    std::shared_ptr<CallRecorder> publishedRecorder_;

    // Last, so that it is destroyed first and its work is done before the state goes.
    SerialQueue queue_{QString::fromLatin1(queueLabel)};
};

} // namespace corvane
