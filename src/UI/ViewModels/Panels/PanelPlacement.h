#pragma once

#include <QRectF>

namespace corvane::PanelPlacement {

// The rectangle moved, never resized, into the area less the margin on every side; one that does
// not fit is pinned at the low margin (left, bottom in panel coordinates).
QRectF clamped(const QRectF& rect, const QRectF& area, double margin);

} // namespace corvane::PanelPlacement
