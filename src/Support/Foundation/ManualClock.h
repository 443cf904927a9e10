#pragma once

#include "Support/Foundation/Clock.h"
#include "Support/Foundation/TimerScheduler.h"

#include <map>
#include <memory>
#include <mutex>

namespace corvane {

// A clock and scheduler that move only when told to. advance() fires every timer that falls due,
// in time order, with now() set to each timer's due time while it runs.
class ManualClock : public Clock, public TimerScheduler {
public:
    explicit ManualClock(Date start = dateFromSecondsSince1970(1'800'000'000.0));
    ~ManualClock() override;

    Date now() const override;
    std::int64_t hostTimeNanos() const override;

    std::unique_ptr<Timer> once(double seconds, std::function<void()> action) override;
    std::unique_ptr<Timer> repeating(double intervalSeconds, std::function<void()> action) override;

    // Moves time forward, firing due timers. Returns how many fired.
    int advance(double seconds);
    // Sets the wall clock without firing anything (a jump of the system clock).
    void setNow(Date date);
    // Timers that are still scheduled.
    int pendingTimers() const;

    struct Entry;

private:
    mutable std::recursive_mutex mutex_;
    Date now_;
    std::int64_t host_ = 1'000'000'000;
    std::uint64_t nextId_ = 1;
    std::shared_ptr<std::map<std::uint64_t, std::shared_ptr<Entry>>> entries_;
};

} // namespace corvane
