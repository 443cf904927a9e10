#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace corvane::Design::ClockText {

// Running clocks and durations without jitter: Qt 6.4 cannot ask a font for tabular figures, so
// each digit is drawn centred in a cell as wide as the font's widest digit; other characters keep
// their own advance.
double width(const QString& text, const QFont& font);
// Draws the text on one line in rect, aligned horizontally by alignment (left, centre or right)
// and centred vertically.
void paint(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
           Qt::Alignment alignment = Qt::AlignLeft);

} // namespace corvane::Design::ClockText
