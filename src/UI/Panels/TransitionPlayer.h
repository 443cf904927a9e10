#pragma once

#include "UI/Design/Motion.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

class QWidget;

namespace corvane {

class Clock;
class Timer;
class TimerScheduler;

// When and how an animation moves: a delay (negative starts that far in), a length, and the value
// at each fraction of it (0 → 0 and 1 → the end; a spring may overshoot on the way).
struct MotionTiming {
    double delay = 0;
    double seconds = 0;
    std::function<double(double progress)> ease;
    // How many distinct values the animation can show (the pixels a roll moves): a frame is due
    // only when the value crosses to another one, and the timer sleeps in between. 0: every frame.
    double steps = 0;

    // The eased value at a progress from 0 to 1 (the progress itself without an ease).
    double valueAt(double progress) const { return ease ? ease(progress) : progress; }

    static MotionTiming of(const Motion& motion, double delay = 0);
};

// Plays every animation of the views on one clock: one frame timer, running only while something
// animates, steps each animation and stops once the last has ended, so that nothing of the motion
// layer runs between transitions. Each animation belongs to a widget and one of its channels (a
// new one on the same channel replaces it); it ends at once when its widget is not visible (a
// hidden window animates nothing), and its widget's going drops it. Every completion runs exactly
// once: at the end, or when its animation is replaced, finished early or stopped.
// The application makes one over the system clock and shares it; tests make theirs over a manual
// clock. Main thread only.
class TransitionPlayer : public QObject {
    Q_OBJECT

public:
    static constexpr double frameInterval = 1.0 / 60;

    TransitionPlayer(Clock& clock, TimerScheduler& timers, QObject* parent = nullptr);
    ~TransitionPlayer() override;

    // The player made shared, or else one over the system clock and the event loop, made on first
    // use and kept for the life of the process.
    static TransitionPlayer& shared();
    // Until this player goes or another is made shared.
    void makeShared();

    Clock& clock() const { return clock_; }

    using Step = std::function<void(double value)>;
    // step(value) now with the value at the start, then on every frame, and last with the end
    // value (1 of the way). Without a length, or for a widget that is not visible, the end now.
    // Returns whether the animation runs.
    bool run(QWidget* widget, const QByteArray& channel, const MotionTiming& timing, Step step,
             std::function<void()> completion = {});
    // Jumps to the end and completes.
    void finish(const QWidget* widget, const QByteArray& channel);
    // Stays where it is and completes.
    void stop(const QWidget* widget, const QByteArray& channel);
    bool isRunning(const QWidget* widget, const QByteArray& channel) const;
    // Animations running or waiting for their delay, everywhere or on one widget.
    int running() const { return int(animations_.size()); }
    int running(const QWidget* widget) const;
    // Animations of the widget and of everything in it.
    int runningUnder(const QWidget* ancestor) const;
    // Whether the frame timer runs.
    bool isTicking() const { return frames_ != nullptr; }

signals:
    // After each frame of a running animation (tests and captures follow frames with it).
    void framed();

private:
    struct Animation {
        QPointer<QWidget> widget;
        MotionTiming timing;
        Step step;
        std::function<void()> completion;
        std::int64_t startedAt = 0;
    };
    using Key = std::pair<const QWidget*, QByteArray>;

    void frame();
    double valueAt(const Animation& animation, std::int64_t now, bool* ended) const;
    void end(const Key& key, bool toTheEnd);
    void watch(QWidget* widget);
    void ensureTicking();
    // After a frame: every frame again, or a sleep until the next one that shows something new.
    void scheduleFrames(std::int64_t now);
    // Seconds until the animation next shows another value (or ends); none: the next frame.
    std::optional<double> quietFor(const Animation& animation, std::int64_t now) const;

    Clock& clock_;
    TimerScheduler& timers_;
    std::map<Key, std::shared_ptr<Animation>> animations_;
    std::set<const QWidget*> watched_;
    std::unique_ptr<Timer> frames_;
    // Whether frames_ is a single sleep rather than the repeating frame timer.
    bool sleeping_ = false;
};

} // namespace corvane
