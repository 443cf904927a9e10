#include "UI/Design/DrainLine.h"

#include "UI/Design/Accessibility.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/HierarchicalStyle.h"
#include "UI/Design/Motion.h"
#include "UI/Panels/TransitionPlayer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
DisplayOptions options() {
    return DisplayOptions::current() | DisplayOptions::forced();
}
} // namespace

DrainLine::DrainLine(bool insideHairline, QWidget* parent)
    : QWidget(parent), insideHairline_(insideHairline) {
    Design::hideFromAccessibility(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double DrainLine::shownFraction(double remaining, double duration, bool reduceMotion) {
    if (!std::isfinite(remaining))
        remaining = 0;
    remaining = std::clamp(remaining, 0.0, 1.0);
    if (reduceMotion && duration > 0 && std::isfinite(duration))
        return std::min(std::ceil(remaining * duration) / duration, 1.0);
    return remaining;
}

double DrainLine::bottomInset(bool insideHairline, bool increasesContrast) {
    if (!insideHairline)
        return 0;
    return increasesContrast ? 1.5 : 1;
}

void DrainLine::set(double remaining, double duration) {
    const DisplayOptions now = options();
    const double next = shownFraction(remaining, duration, now.reducesMotion);
    if (next == target_)
        return;
    target_ = next;
    const auto motion = now.reducesMotion ? std::nullopt : std::optional(Motion::track);
    if (!motion || !isVisible()) {
        drawn_ = target_;
        update();
        return;
    }
    const double from = drawn_;
    const double to = target_;
    TransitionPlayer::shared().run(this, "drain", MotionTiming::of(*motion), [this, from, to](double t) {
        drawn_ = from + (to - from) * t;
        update();
    });
}

QSize DrainLine::sizeHint() const {
    return {40, static_cast<int>(std::ceil(2 + bottomInset(insideHairline_, options().increasesContrast)))};
}

void DrainLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double inset = bottomInset(insideHairline_, options().increasesContrast);
    const QRectF bar(0, height() - inset - 2, width() * drawn_, 2);
    painter.fillRect(bar, color(palette(), HierarchicalStyle::secondary));
}

} // namespace corvane
