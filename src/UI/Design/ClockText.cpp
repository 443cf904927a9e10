#include "UI/Design/ClockText.h"

#include <QFontMetricsF>

#include <algorithm>

namespace corvane::Design::ClockText {

namespace {
// A running clock asks at every frame, nearly always in the same font.
double digitCell(const QFont& font, const QFontMetricsF& metrics) {
    thread_local QFont measured;
    thread_local double cell = -1;
    if (cell >= 0 && font == measured)
        return cell;
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    measured = font;
    cell = widest;
    return widest;
}

double advance(const QFontMetricsF& metrics, double cell, QChar character) {
    return character.isDigit() ? cell : metrics.horizontalAdvance(character);
}
} // namespace

double width(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    const double cell = digitCell(font, metrics);
    double total = 0;
    for (QChar character : text)
        total += advance(metrics, cell, character);
    return total;
}

std::vector<double> positions(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    const double cell = digitCell(font, metrics);
    std::vector<double> at;
    double x = 0;
    for (QChar character : text) {
        const double inset = character.isDigit() ? (cell - metrics.horizontalAdvance(character)) / 2 : 0;
        at.push_back(x + inset);
        x += advance(metrics, cell, character);
    }
    return at;
}

} // namespace corvane::Design::ClockText
