#include "UI/Design/ClockText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace corvane::Design::ClockText {

namespace {
double digitCell(const QFontMetricsF& metrics) {
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

double advance(const QFontMetricsF& metrics, double cell, QChar character) {
    return character.isDigit() ? cell : metrics.horizontalAdvance(character);
}
} // namespace

double width(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    const double cell = digitCell(metrics);
    double total = 0;
    for (QChar character : text)
        total += advance(metrics, cell, character);
    return total;
}

void paint(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
           Qt::Alignment alignment) {
    const QFontMetricsF metrics(font);
    const double cell = digitCell(metrics);
    const double total = width(text, font);
    double x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - total;
    else if (alignment & Qt::AlignHCenter)
        x = rect.center().x() - total / 2;
    const double baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    painter.save();
    painter.setFont(font);
    for (QChar character : text) {
        const double step = advance(metrics, cell, character);
        const double inset = character.isDigit() ? (cell - metrics.horizontalAdvance(character)) / 2 : 0;
        painter.drawText(QPointF(x + inset, baseline), QString(character));
        x += step;
    }
    painter.restore();
}

} // namespace corvane::Design::ClockText
