#include "UI/Design/NumericTextLabel.h"

#include <QFontMetricsF>
#include <QPainter>

namespace corvane {

void NumericTextLabel::setRollingText(const QString& next) {
    const QString shown = text();
    if (next == shown)
        return;
    setText(next);
    roll_.change(shown, next);
}

void NumericTextLabel::paintEvent(QPaintEvent* event) {
    const QRectF area = contentsRect();
    if (!roll_.isRolling() || shownText() != text() ||
        QFontMetricsF(font()).horizontalAdvance(text()) > area.width()) {
        Design::WrappingLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    roll_.paintLine(painter, area, text(), font(), alignment());
}

} // namespace corvane
