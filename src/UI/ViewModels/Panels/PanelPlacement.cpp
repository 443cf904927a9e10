#include "UI/ViewModels/Panels/PanelPlacement.h"

#include <algorithm>

namespace corvane::PanelPlacement {

namespace {
double axis(double position, double length, double areaMin, double areaMax, double margin) {
    const double low = areaMin + margin;
    const double high = areaMax - length - margin;
    return std::min(std::max(low, high), std::max(position, low));
}
} // namespace

QRectF clamped(const QRectF& rect, const QRectF& area, double margin) {
    return {axis(rect.x(), rect.width(), area.left(), area.right(), margin),
            axis(rect.y(), rect.height(), area.top(), area.bottom(), margin), rect.width(), rect.height()};
}

} // namespace corvane::PanelPlacement
