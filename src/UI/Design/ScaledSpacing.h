#pragma once

class QBoxLayout;
class QEvent;

namespace corvane::ScaledSpacing {

// After these events a widget may sit under another text scale: it was polished, moved to
// another parent, given another font or shown.
bool mayHaveRescaled(const QEvent* event);

// The layout's spacing in points, rounded; set only when it differs, since a new spacing asks for
// a layout, which must not come back to the caller. A null layout is left alone.
void set(QBoxLayout* layout, double points);

} // namespace corvane::ScaledSpacing
