#include "UI/Design/DesignFont.h"

#include <QGuiApplication>
#include <QScreen>

namespace corvane::Design {

namespace {
std::optional<double> overriddenRatio;

// Qt converts point sizes with the screen's logical resolution; a fractional pixel size goes
// through the same conversion, since QFont takes whole pixels only.
double logicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 0;
    return dpi > 0 ? dpi : 96.0;
}
} // namespace

double fontRatio() {
    if (overriddenRatio)
        return *overriddenRatio;
    if (!QGuiApplication::instance())
        return 1.0;
    const double pixels = pixelSize(QGuiApplication::font());
    return pixels > 0 ? pixels / 13.0 : 1.0;
}

void overrideFontRatio(std::optional<double> ratio) {
    overriddenRatio = ratio;
}

QFont font(double pixels, TextWeight weight) {
    QFont result = QGuiApplication::instance() ? QGuiApplication::font() : QFont();
    result.setPointSizeF(pixels * 72.0 / logicalDpi());
    result.setWeight(qtWeight(weight));
    return result;
}

double pixelSize(const QFont& font) {
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() > 0 ? font.pointSizeF() * logicalDpi() / 72.0 : 0.0;
}

} // namespace corvane::Design
