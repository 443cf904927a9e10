#pragma once

#include <functional>
#include <memory>

namespace corvane {

// The computer going to sleep and waking, as the application model needs them: willSleep runs
// on the main thread while the system waits for it (a recording is stopped first), didWake after
// the wake. Observed once, for the life of the object.
class SleepNotifications {
public:
    virtual ~SleepNotifications() = default;
    virtual void observe(std::function<void()> willSleep, std::function<void()> didWake) = 0;

    // The login manager's (logind) notifications, holding a delay lock so that sleep waits for
    // willSleep; does nothing where there is no system bus or no logind.
    static std::unique_ptr<SleepNotifications> system();
};

// Sleep and wake that a test or the QA harness triggers.
class SimSleepNotifications : public SleepNotifications {
public:
    void observe(std::function<void()> willSleep, std::function<void()> didWake) override {
        willSleep_ = std::move(willSleep);
        didWake_ = std::move(didWake);
    }
    void sleep() {
        if (willSleep_)
            willSleep_();
    }
    void wake() {
        if (didWake_)
            didWake_();
    }

private:
    std::function<void()> willSleep_;
    std::function<void()> didWake_;
};

} // namespace corvane
