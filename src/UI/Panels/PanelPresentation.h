#pragma once

#include "UI/Design/Motion.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace corvane {

class Clock;
class Timer;
class TimerScheduler;

// How a panel's window comes and goes: the window appears at once with its card invisible, then
// the card rises and fades into place; on leaving, the card sinks and fades and only then is the
// window hidden. Time and timers are injected; everything runs on the main thread.
class PanelPresentation : public QObject {
    Q_OBJECT

public:
    enum class Phase { start, settled, exit };

    // The card's look in a phase: opacity, scale about its bottom-right corner, y offset (down).
    struct Look {
        double opacity = 1;
        double scale = 1;
        double yOffset = 0;
        bool operator==(const Look&) const = default;
    };
    static Look look(Phase phase, bool reduceMotion);

    PanelPresentation(Clock& clock, TimerScheduler& timers, QObject* parent = nullptr);
    ~PanelPresentation() override;

    Phase phase() const { return phase_; }
    // The look now: between the previous phase's and this one's while a transition runs.
    Look currentLook() const;
    bool isTransitioning() const;
    // The animation of the transition running or last run.
    Motion motion() const { return motion_; }

    // Shows the window without activating it, raised, in phase start; on the next turn of the
    // event loop, if still in start, animates to settled. Calling it again starts over. A leave
    // still under way ends here: its completion runs, with the window left shown.
    void enter(QWidget* window);
    // Animates to exit, then hides the window and calls completion, exactly once: at the end of the
    // animation or 1.0 s after the call, whichever comes first; at once for a hidden window; or
    // when an enter comes first, which keeps the window (the completion sees it visible).
    void leave(QWidget* window, std::function<void()> completion = {});

signals:
    void phaseChanged(corvane::PanelPresentation::Phase phase);
    // The card's look moved; the window repaints (the shadow with it).
    void repaintNeeded();

private:
    void animateTo(Phase phase, Motion motion, std::function<void()> done);
    void refreshShadow(double seconds);
    bool reducesMotion() const;

    Clock& clock_;
    TimerScheduler& timers_;
    Phase phase_ = Phase::start;
    Look from_ = look(Phase::start, false);
    Look to_ = look(Phase::start, false);
    Motion motion_ = Motion::enter;
    std::int64_t startedAt_ = 0;
    bool animating_ = false;
    std::uint64_t generation_ = 0;
    std::unique_ptr<Timer> deferred_;
    std::unique_ptr<Timer> animationEnd_;
    std::unique_ptr<Timer> frames_;
    std::unique_ptr<Timer> shadowTimer_;
    std::unique_ptr<Timer> fallback_;
    // The end of a leave under way: hides the window unless told to keep it.
    std::function<void(bool hide)> finishLeave_;
};

} // namespace corvane
