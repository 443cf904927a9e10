#pragma once

#include <QEasingCurve>
#include <QPointF>

#include <optional>

namespace corvane {

// One animation of the motion table. Every animation of the application is one of the
// constants below, so that the whole interface moves with a few springs and curves; under
// reduced motion, movement and scaling give way to Motion::reduced or to no animation (policy()).
//
// For Qt's animations: duration() / milliseconds() and toEasing(). A spring lasts its settling
// time (until it stays within 0.1 % of its target) and its easing curve is the damped spring of
// its response and damping fraction (it overshoots 1 when the damping fraction is below 1); the
// springs of the table have exact curves, any other spring the nearest standard one (valueAt()
// maps a linear animation's progress exactly).
//   auto* fade = new QPropertyAnimation(effect, "opacity");
//   fade->setDuration(Motion::reduced.milliseconds());
//   fade->setEasingCurve(Motion::reduced.toEasing());
struct Motion {
    enum class Kind { spring, linear, easeOut, cubic };
    // A cubic timing curve from (0, 0) to (1, 1) through two control points.
    struct Curve {
        QPointF first;
        QPointF second;
        bool operator==(const Curve&) const = default;
    };

    Kind kind = Kind::linear;
    // Springs: seconds for one undamped period, and the damping fraction (1: no overshoot).
    double response = 0;
    double dampingFraction = 1;
    // Curves: seconds, and the control points (ease-out is (0, 0)–(0.58, 1)).
    double seconds = 0;
    Curve curve{};

    static constexpr Motion makeSpring(double response, double dampingFraction) {
        return {Kind::spring, response, dampingFraction, 0, {}};
    }
    static constexpr Motion makeLinear(double seconds) {
        return {Kind::linear, 0, 1, seconds, {{0, 0}, {1, 1}}};
    }
    static constexpr Motion makeEaseOut(double seconds) {
        return {Kind::easeOut, 0, 1, seconds, {{0, 0}, {0.58, 1}}};
    }
    static constexpr Motion makeCubic(Curve curve, double seconds) {
        return {Kind::cubic, 0, 1, seconds, curve};
    }

    // The table.
    static const Motion feedback, hover, state, enter, exit, arrive, follow, celebrate, track, drain, release,
        reduced, pop, popOut, listChange;
    // Not an animation of its own: the timing curve of window-frame animations, kept as data.
    static constexpr Curve onScreenCurve{{0.77, 0}, {0.175, 1}};

    // Seconds: a curve's duration, or a spring's settling time.
    double duration() const;
    int milliseconds() const;
    // The fraction of the way at a fraction of duration() (both 0…1; a spring may overshoot).
    double valueAt(double progress) const;
    QEasingCurve toEasing() const;

    // The animation a view runs for a change: Motion::reduced under reduced motion, even when the
    // view wanted none; otherwise what it wanted.
    static std::optional<Motion> policy(std::optional<Motion> wanted, bool reduceMotion);
    // The roll of a changed number (clocks, counters): none under reduced motion, where the new
    // number simply replaces the old.
    static std::optional<Motion> numericTransition(bool reduceMotion);

    bool operator==(const Motion&) const = default;
};

inline constexpr Motion Motion::feedback = Motion::makeSpring(0.15, 1);
inline constexpr Motion Motion::hover = Motion::makeSpring(0.15, 1);
inline constexpr Motion Motion::state = Motion::makeSpring(0.25, 1);
inline constexpr Motion Motion::enter = Motion::makeSpring(0.35, 0.85);
inline constexpr Motion Motion::exit = Motion::makeSpring(0.2, 1);
inline constexpr Motion Motion::arrive = Motion::makeSpring(0.4, 1);
inline constexpr Motion Motion::follow = Motion::makeSpring(0.25, 1);
inline constexpr Motion Motion::celebrate = Motion::makeSpring(0.4, 0.8);
inline constexpr Motion Motion::track = Motion::makeLinear(0.1);
inline constexpr Motion Motion::drain = Motion::makeLinear(1);
inline constexpr Motion Motion::release = Motion::makeSpring(0.3, 0.85);
inline constexpr Motion Motion::reduced = Motion::makeEaseOut(0.15);
inline constexpr Motion Motion::pop = Motion::makeCubic({{0.23, 1}, {0.32, 1}}, 0.18);
inline constexpr Motion Motion::popOut = Motion::makeEaseOut(0.12);
inline constexpr Motion Motion::listChange = Motion::makeCubic({{0.23, 1}, {0.32, 1}}, 0.2);

} // namespace corvane
