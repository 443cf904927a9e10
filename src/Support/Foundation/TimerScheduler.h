#pragma once

#include <functional>
#include <memory>

namespace corvane {

// A scheduled action; destroying it (or calling cancel) stops it from firing again.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// Runs actions later. The real scheduler fires on the thread that scheduled (which needs an
// event loop, normally the main thread); the manual one fires when a test advances its clock.
class TimerScheduler {
public:
    virtual ~TimerScheduler() = default;
    virtual std::unique_ptr<Timer> once(double seconds, std::function<void()> action) = 0;
    virtual std::unique_ptr<Timer> repeating(double intervalSeconds, std::function<void()> action) = 0;

    // The Qt event-loop scheduler.
    static TimerScheduler& main();
};

} // namespace corvane
