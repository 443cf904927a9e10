#include "Support/Foundation/TimerScheduler.h"

#include <QPointer>
#include <QTimer>

#include <limits>

namespace corvane {

namespace {
// NaN and negative intervals fire at once; one longer than an int of milliseconds waits as long
// as a timer can.
int milliseconds(double seconds) {
    const double millis = seconds * 1000.0 + 0.5;
    if (!(millis > 0))
        return 0;
    if (millis >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(millis);
}

class QtTimer final : public Timer {
public:
    QtTimer(double seconds, bool repeating, std::function<void()> action) : timer_(new QTimer) {
        timer_->setSingleShot(!repeating);
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(milliseconds(seconds));
        QObject::connect(timer_, &QTimer::timeout, timer_, [action = std::move(action)] { action(); });
        timer_->start();
    }
    ~QtTimer() override {
        if (timer_) {
            timer_->stop();
            timer_->deleteLater();
        }
    }
    void cancel() override {
        if (timer_)
            timer_->stop();
    }
    bool isActive() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
};

class QtScheduler final : public TimerScheduler {
public:
    std::unique_ptr<Timer> once(double seconds, std::function<void()> action) override {
        return std::make_unique<QtTimer>(seconds, false, std::move(action));
    }
    std::unique_ptr<Timer> repeating(double seconds, std::function<void()> action) override {
        return std::make_unique<QtTimer>(seconds, true, std::move(action));
    }
};
} // namespace

TimerScheduler& TimerScheduler::main() {
    static QtScheduler scheduler;
    return scheduler;
}

} // namespace corvane
