#include "UI/Design/Motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace corvane {

namespace {
// The step response of a unit mass on a spring, from 0 at rest towards 1. Damping fractions of
// 1 and above move as a critically damped spring (the table has none above 1).
struct Spring {
    double omega; // undamped angular frequency
    double zeta;

    explicit Spring(const Motion& motion)
        : omega(2 * std::numbers::pi / std::max(motion.response, 1e-6)),
          zeta(std::clamp(motion.dampingFraction, 1e-6, 1.0)) {}

    double position(double t) const {
        if (zeta >= 1)
            return 1 - std::exp(-omega * t) * (1 + omega * t);
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-zeta * omega * t) *
                       (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
    }
    double velocity(double t) const {
        if (zeta >= 1)
            return omega * omega * t * std::exp(-omega * t);
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        return omega * omega / damped * std::exp(-zeta * omega * t) * std::sin(damped * t);
    }
    // Until the motion stays within 0.1 % of its target.
    double settlingTime() const {
        constexpr double tolerance = 0.001;
        // Past this, even the envelope of the motion is within the tolerance.
        const double bound =
            zeta >= 1 ? 40 / omega : std::log(1 / (tolerance * std::sqrt(1 - zeta * zeta))) / (zeta * omega);
        const double step = bound / 4000;
        double last = 0;
        for (double t = 0; t <= bound; t += step) {
            if (std::abs(1 - position(t)) > tolerance)
                last = t;
        }
        return last + step;
    }
};
} // namespace

double Motion::duration() const {
    if (kind != Kind::spring)
        return seconds;
    // Finding the settling time samples the spring thousands of times, and a running transition
    // asks for it at every frame: each spring of the table is worked out once.
    struct Settled {
        double response, dampingFraction, seconds;
    };
    thread_local std::vector<Settled> settled;
    for (const Settled& known : settled)
        if (known.response == response && known.dampingFraction == dampingFraction)
            return known.seconds;
    const double time = Spring(*this).settlingTime();
    if (settled.size() < 64)
        settled.push_back({response, dampingFraction, time});
    return time;
}

int Motion::milliseconds() const {
    return static_cast<int>(std::lround(duration() * 1000));
}

double Motion::valueAt(double progress) const {
    if (progress <= 0)
        return 0;
    if (progress >= 1)
        return 1;
    if (kind == Kind::spring)
        return Spring(*this).position(progress * duration());
    return toEasing().valueForProgress(progress);
}

namespace {
// QEasingCurve takes a plain function for a custom curve, so each spring of the table gets its
// own instance: its response in milliseconds and its damping fraction in percent.
template <int responseMs, int dampingPercent> qreal springEasing(qreal progress) {
    static const Motion spring = Motion::makeSpring(responseMs / 1000.0, dampingPercent / 100.0);
    static const double total = spring.duration();
    if (progress >= 1)
        return 1;
    return Spring(spring).position(progress * total);
}

struct SpringCurve {
    double response;
    double dampingFraction;
    QEasingCurve::EasingFunction function;
};
// Every spring the table and the window motions use.
const SpringCurve springCurves[] = {
    {0.15, 1, springEasing<150, 100>}, {0.2, 1, springEasing<200, 100>},    {0.25, 1, springEasing<250, 100>},
    {0.3, 1, springEasing<300, 100>},  {0.35, 0.85, springEasing<350, 85>}, {0.4, 1, springEasing<400, 100>},
    {0.4, 0.8, springEasing<400, 80>}, {0.3, 0.85, springEasing<300, 85>},
};
} // namespace

QEasingCurve Motion::toEasing() const {
    if (kind == Kind::linear)
        return QEasingCurve(QEasingCurve::Linear);
    if (kind != Kind::spring) {
        QEasingCurve easing(QEasingCurve::BezierSpline);
        easing.addCubicBezierSegment(curve.first, curve.second, QPointF(1, 1));
        return easing;
    }
    QEasingCurve easing;
    for (const SpringCurve& known : springCurves) {
        if (known.response == response && known.dampingFraction == dampingFraction) {
            easing.setCustomType(known.function);
            return easing;
        }
    }
    // Another spring: the nearest standard curve; a view that needs it exactly maps the progress
    // of a linear animation through valueAt().
    easing.setType(dampingFraction < 1 ? QEasingCurve::OutBack : QEasingCurve::OutCubic);
    return easing;
}

std::optional<Motion> Motion::policy(std::optional<Motion> wanted, bool reduceMotion) {
    return reduceMotion ? std::optional(reduced) : wanted;
}

std::optional<Motion> Motion::numericTransition(bool reduceMotion) {
    return reduceMotion ? std::nullopt : std::optional(state);
}

} // namespace corvane
