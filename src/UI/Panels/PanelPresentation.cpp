#include "UI/Panels/PanelPresentation.h"

#include "Support/Foundation/Clock.h"
#include "Support/Foundation/TimerScheduler.h"
#include "UI/Design/MotionPolicy.h"

#include <QWidget>

#include <algorithm>

namespace corvane {

namespace {
constexpr double frameInterval = 1.0 / 60;
constexpr double shadowInterval = 1.0 / 30;
constexpr double leaveFallback = 1.0;

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}
} // namespace

PanelPresentation::Look PanelPresentation::look(Phase phase, bool reduceMotion) {
    switch (phase) {
    case Phase::start:
        return {0, reduceMotion ? 1 : 0.96, reduceMotion ? 0.0 : 8.0};
    case Phase::settled:
        return {1, 1, 0};
    case Phase::exit:
        return {0, reduceMotion ? 1 : 0.98, reduceMotion ? 0.0 : 4.0};
    }
    return {};
}

PanelPresentation::PanelPresentation(Clock& clock, TimerScheduler& timers, QObject* parent)
    : QObject(parent), clock_(clock), timers_(timers) {}

PanelPresentation::~PanelPresentation() = default;

bool PanelPresentation::reducesMotion() const {
    return MotionPolicy::shared().options().reducesMotion;
}

bool PanelPresentation::isTransitioning() const {
    return animating_;
}

PanelPresentation::Look PanelPresentation::currentLook() const {
    if (!animating_)
        return to_;
    const double seconds = double(clock_.hostTimeNanos() - startedAt_) / 1e9;
    const double duration = motion_.duration();
    const double progress = duration > 0 ? std::clamp(seconds / duration, 0.0, 1.0) : 1.0;
    const double t = motion_.valueAt(progress);
    // A spring may overshoot; opacity may not.
    return {std::clamp(mix(from_.opacity, to_.opacity, t), 0.0, 1.0), mix(from_.scale, to_.scale, t),
            mix(from_.yOffset, to_.yOffset, t)};
}

void PanelPresentation::enter(QWidget* window) {
    ++generation_;
    animationEnd_.reset();
    frames_.reset();
    fallback_.reset();
    animating_ = false;
    phase_ = Phase::start;
    from_ = to_ = look(Phase::start, reducesMotion());
    emit phaseChanged(phase_);
    emit repaintNeeded();
    if (window) {
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->show();
        window->raise();
    }
    // The leave this entry interrupts is over; its window stays.
    if (auto finish = std::exchange(finishLeave_, {}))
        finish(false);
    const auto generation = generation_;
    deferred_ = timers_.once(0, [this, generation] {
        if (generation != generation_ || phase_ != Phase::start)
            return;
        refreshShadow(0.35);
        animateTo(Phase::settled, reducesMotion() ? Motion::reduced : Motion::enter,
                  [this] { emit repaintNeeded(); });
    });
}

void PanelPresentation::leave(QWidget* window, std::function<void()> completion) {
    ++generation_;
    deferred_.reset();
    QPointer<QWidget> guarded(window);
    auto once = std::make_shared<std::function<void()>>(std::move(completion));
    auto finished = std::make_shared<bool>(false);
    // An earlier leave still under way ends with this one.
    if (auto earlier = std::exchange(finishLeave_, {}))
        earlier(false);
    auto finish = [this, guarded, once, finished](bool hide) {
        if (std::exchange(*finished, true))
            return;
        finishLeave_ = {};
        if (hide) {
            shadowTimer_.reset();
            fallback_.reset();
            if (guarded)
                guarded->hide();
        }
        if (auto run = std::exchange(*once, {}))
            run();
    };
    if (!window || !window->isVisible()) {
        finish(true);
        return;
    }
    finishLeave_ = finish;
    refreshShadow(0.2);
    animateTo(Phase::exit, reducesMotion() ? Motion::reduced : Motion::exit, [finish] { finish(true); });
    fallback_ = timers_.once(leaveFallback, [finish] { finish(true); });
}

void PanelPresentation::animateTo(Phase phase, Motion motion, std::function<void()> done) {
    from_ = currentLook();
    to_ = look(phase, motion == Motion::reduced);
    motion_ = motion;
    startedAt_ = clock_.hostTimeNanos();
    animating_ = true;
    phase_ = phase;
    emit phaseChanged(phase_);
    emit repaintNeeded();
    frames_ = timers_.repeating(frameInterval, [this] { emit repaintNeeded(); });
    animationEnd_ = timers_.once(motion.duration(), [this, done = std::move(done)] {
        animating_ = false;
        frames_.reset();
        emit repaintNeeded();
        if (done)
            done();
    });
}

void PanelPresentation::refreshShadow(double seconds) {
    const std::int64_t deadline = clock_.hostTimeNanos() + std::int64_t(seconds * 1e9);
    shadowTimer_ = timers_.repeating(shadowInterval, [this, deadline] {
        emit repaintNeeded();
        if (clock_.hostTimeNanos() >= deadline)
            shadowTimer_.reset();
    });
}

} // namespace corvane
