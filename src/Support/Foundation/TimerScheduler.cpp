#include "Support/Foundation/TimerScheduler.h"

#include <QDeadlineTimer>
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
        const int interval = milliseconds(seconds);
        // A deadline is kept to the millisecond. A periodic tick of a tenth of a second or more
        // first waits for the next multiple of its interval on the monotonic clock and may then
        // move by 5 %: ticks that fall together (the detection's, the position's, the clocks'
        // seconds) wake the application once instead of once each.
        const bool aligned = repeating && interval >= 100;
        int first = interval;
        if (aligned) {
            const qint64 now = QDeadlineTimer::current(Qt::PreciseTimer).deadline();
            first = int(interval - now % interval);
        }
        timer_->setSingleShot(!repeating || aligned);
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(first);
        QObject::connect(timer_, &QTimer::timeout, timer_,
                         [timer = timer_.data(), aligned, interval, action = std::move(action)]() mutable {
                             if (aligned && timer->isSingleShot()) {
                                 timer->setSingleShot(false);
                                 timer->setTimerType(Qt::CoarseTimer);
                                 timer->setInterval(interval);
                                 timer->start();
                             }
                             action();
                         });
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
