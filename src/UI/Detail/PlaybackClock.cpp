#include "UI/Detail/PlaybackClock.h"

#include "Support/Foundation/Durations.h"
#include "UI/Design/ClockText.h"

#include <QEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace corvane {

void PlaybackClock::fitDuration(double seconds) {
    QString widest = QChar(0x2212) + Durations::clock(seconds);
    for (QChar& c : widest)
        if (c.isDigit())
            c = u'0';
    if (widest == widest_)
        return;
    widest_ = widest;
    fit();
}

void PlaybackClock::setClockText(const QString& next) {
    const QString shown = text();
    if (next == shown)
        return;
    const bool wider = Design::ClockText::width(next, font()) > Design::ClockText::width(widest_, font());
    setText(next);
    if (wider)
        fit();
    roll_.change(shown, next);
}

void PlaybackClock::fit() {
    const QSize size = sizeHint();
    if (minimumSize() != size || maximumSize() != size)
        setFixedSize(size);
}

void PlaybackClock::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit();
}

double PlaybackClock::textWidth() const {
    // Asked at every frame of a roll; the answer changes once a second at most.
    const QString shown = text();
    if (measured_.font != font() || measured_.text != shown || measured_.widest != widest_)
        measured_ = {
            font(), shown, widest_,
            std::max(Design::ClockText::width(widest_, font()), Design::ClockText::width(shown, font()))};
    return measured_.width;
}

QSize PlaybackClock::sizeHint() const {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    // A space on either side, as QToolButton gives its text.
    const QSize contents(int(std::ceil(textWidth())) + 2 * metrics.horizontalAdvance(QLatin1Char(' ')),
                         metrics.height());
    option.rect.setSize(contents);
    return style()->sizeFromContents(QStyle::CT_ToolButton, &option, contents, this);
}

void PlaybackClock::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style draws the button; the text is ours, so its digits keep their cells and roll.
    option.text.clear();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    const QRectF button =
        style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
    const double width = textWidth();
    const QRectF line(button.center().x() - width / 2, button.top(), width, button.height());
    painter.setPen(palette().color(QPalette::ButtonText));
    roll_.paintClock(painter, line, text(), font(), Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace corvane
