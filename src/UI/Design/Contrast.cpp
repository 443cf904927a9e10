#include "UI/Design/Contrast.h"

#include <algorithm>
#include <cmath>

namespace corvane::Design {

namespace {
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor mixed(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}
} // namespace

QColor over(const QColor& top, const QColor& below) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                            float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

double relativeLuminance(const QColor& color) {
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double contrastRatio(const QColor& color, const QColor& background) {
    const double a = relativeLuminance(over(color, background));
    const double b = relativeLuminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readable(const QColor& color, const QColor& background, double wanted) {
    // A hair above the ratio asked for: the colour still reaches it once drawn in 8-bit channels.
    const double ratio = wanted * 1.01;
    const QColor seen = over(color, background);
    if (contrastRatio(seen, background) >= wanted)
        return color;
    // On its own side of the background first: a grey on white darkens, on black it lightens.
    const bool lighter = relativeLuminance(seen) >= relativeLuminance(background);
    QColor from = seen;
    QColor end = lighter ? QColor(Qt::white) : QColor(Qt::black);
    if (contrastRatio(end, background) < ratio) {
        // That side cannot reach the ratio: the other one, from the background's own lightness.
        from = background;
        end = lighter ? QColor(Qt::black) : QColor(Qt::white);
        if (contrastRatio(end, background) < ratio)
            return contrastRatio(end, background) > contrastRatio(seen, background) ? end : seen;
    }
    double low = 0, high = 1;
    for (int step = 0; step < 24; ++step) {
        const double t = (low + high) / 2;
        (contrastRatio(mixed(from, end, t), background) >= ratio ? high : low) = t;
    }
    return mixed(from, end, high);
}

} // namespace corvane::Design
