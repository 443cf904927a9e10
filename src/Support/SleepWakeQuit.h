#pragma once

#include "Audio/CaptureController.h"

#include <QObject>

#include <functional>
#include <optional>

namespace corvane {

// Suspends detection and stops a recording before sleep, starts detection afresh after waking, and
// stops everything the application owns on quit within fixed limits. Main thread only.
class SleepWakeQuit : public QObject {
    Q_OBJECT

public:
    static constexpr double stopTimeoutSeconds = 3.0;
    static constexpr double huddleRosterSeconds = 0.5;
    static constexpr double childrenSeconds = 1.0;

    // What the steps reach of the application model.
    struct Host {
        std::function<void()> cancelAudioCheck;        // as interrupted
        std::function<void()> dismissPrompts;          // every waiting call prompt
        std::function<void()> withdrawAllCallDetected; // the system notifications
        std::function<void()> clearPendingRecording;   // pendingRecordingApp
        std::function<void()> clearRecordingAttempt;   // a start completion from now on is ignored
        std::function<bool()> isRecording;
        std::function<void()> endRecordingPresentation; // and hide the pill, with no saved moment
        std::function<SynchronousStop(const QString& reason, double timeout,
                                      CaptureController::StopCompletion late)>
            stopSynchronously;
        std::function<void(const std::optional<RecordingStop>& stop)> finish;
        std::function<void()> releaseSleep;   // the recording has stopped
        std::function<void()> resetDetection; // a new detector; no activity, no calls in progress
        std::function<void()> evaluate;       // one detection tick
        std::function<void()> stopTimers;     // consent, saved and evaluation timers
        std::function<void(double seconds)> stopHuddleRoster;
        std::function<int(double seconds)> terminateChildren; // how many still ran
    };

    explicit SleepWakeQuit(Host host, QObject* parent = nullptr);

    void prepareForSleep();
    void resumeAfterWake();
    void prepareToQuit();

    bool detectionSuspended() const { return detectionSuspended_; }
    bool isTerminating() const { return isTerminating_; }

private:
    static void call(const std::function<void()>& step) {
        if (step)
            step();
    }

    Host host_;
    bool detectionSuspended_ = false;
    bool isTerminating_ = false;
};

} // namespace corvane
