#include "UI/Design/HierarchicalStyle.h"

namespace corvane {

double opacity(HierarchicalStyle style) {
    switch (style) {
    case HierarchicalStyle::primary:
        return 1.0;
    case HierarchicalStyle::secondary:
        return 0.55;
    case HierarchicalStyle::tertiary:
        return 0.3;
    case HierarchicalStyle::quaternary:
        return 0.12;
    }
    return 1.0;
}

QColor color(const QPalette& palette, HierarchicalStyle style, QPalette::ColorRole base) {
    QColor result = palette.color(base);
    result.setAlphaF(result.alphaF() * opacity(style));
    return result;
}

} // namespace corvane
