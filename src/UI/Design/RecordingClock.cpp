#include "UI/Design/RecordingClock.h"

#include "Support/Foundation/Durations.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/ClockText.h"
#include "UI/Design/DesignContext.h"

#include <QPainter>

#include <cmath>

namespace corvane {

RecordingClock::RecordingClock(Date since, const Clock& clock, TimerScheduler& timers, QWidget* parent)
    : QWidget(parent), since_(since), clock_(clock) {
    Design::setTextRole(this, TextRole::body);
    ticker_ = timers.repeating(1, [this] { tick(); });
    tick();
}

QString RecordingClock::text(Date since, Date now) {
    return Durations::clock(secondsBetween(since, now));
}

void RecordingClock::setSince(Date since) {
    since_ = since;
    tick();
}

void RecordingClock::tick() {
    const QString next = text(since_, clock_.now());
    if (next == text_)
        return;
    roll_.change(text_, next);
    text_ = next;
    Design::setAccessible(this, QAccessible::StaticText, text_);
    updateGeometry();
    update();
    emit textChanged(text_);
}

QSize RecordingClock::sizeHint() const {
    return {static_cast<int>(std::ceil(Design::ClockText::width(text_, font()))), fontMetrics().height()};
}

void RecordingClock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    roll_.paintClock(painter, rect(), text_, font(), Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace corvane
