#pragma once

#include <QRect>
#include <QSize>

namespace corvane::WindowPlacement {

// The preferred size, shrunk to the visible area where that is smaller, centred on it: a window
// never runs off a small screen.
inline QRect placedInsideTheVisibleFrame(const QRect& visible, const QSize& preferred) {
    const QSize size(std::min(visible.width(), preferred.width()),
                     std::min(visible.height(), preferred.height()));
    const QPoint origin(visible.x() + (visible.width() - size.width()) / 2,
                        visible.y() + (visible.height() - size.height()) / 2);
    return {origin, size};
}

// Centred on the visible area at the given size.
inline QRect centred(const QRect& visible, const QSize& size) {
    return {QPoint(visible.x() + (visible.width() - size.width()) / 2,
                   visible.y() + (visible.height() - size.height()) / 2),
            size};
}

} // namespace corvane::WindowPlacement
