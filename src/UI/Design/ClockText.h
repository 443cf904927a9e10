#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

namespace corvane::Design::ClockText {

// Running clocks and durations without jitter: Qt 6.4 cannot ask a font for tabular figures, so
// each digit is drawn centred in a cell as wide as the font's widest digit; other characters keep
// their own advance. NumericTextTransition::paintClock draws them so.
double width(const QString& text, const QFont& font);
// Where each character's glyph starts on the line, from its left end.
std::vector<double> positions(const QString& text, const QFont& font);
} // namespace corvane::Design::ClockText
