#include "UI/ViewModels/MenuBar/MenuBarPanelLayout.h"

#include "Support/Foundation/L10n.h"

#include <algorithm>
#include <cmath>

namespace corvane::MenuBarPanelLayout {

namespace {

int screenAt(const QList<Screen>& screens, QPointF point) {
    for (int i = 0; i < screens.size(); ++i)
        if (screens[i].geometry.contains(point))
            return i;
    return 0;
}

// Keeps the frame inside the area, margin in; what does not fit pins to the top left.
QRectF kept(QRectF frame, const QRectF& area) {
    const QRectF inner = area.adjusted(margin, margin, -margin, -margin);
    frame.moveLeft(std::max(inner.left(), std::min(frame.left(), inner.right() - frame.width())));
    frame.moveTop(std::max(inner.top(), std::min(frame.top(), inner.bottom() - frame.height())));
    return frame;
}

} // namespace

double maximumHeight(const QRectF& available, std::optional<double> forcedHeight) {
    // A widget is at most 16777215 pixels high.
    if (forcedHeight && std::isfinite(*forcedHeight) && *forcedHeight > 0)
        return std::min(*forcedHeight, 16777215.0);
    return std::max(1.0, available.height() - 16);
}

QRectF place(const QRectF& trayRect, const QList<Screen>& screens, QPointF pointer, QSizeF size,
             std::optional<double> forcedHeight) {
    if (screens.isEmpty())
        return QRectF(QPointF(0, 0), size);
    const bool hasTray = !trayRect.isEmpty();
    const Screen& screen = screens[screenAt(screens, hasTray ? trayRect.center() : pointer)];
    size.setHeight(std::min(size.height(), maximumHeight(screen.available, forcedHeight)));
    QRectF frame(QPointF(0, 0), size);
    if (hasTray) {
        frame.moveRight(trayRect.right());
        if (trayRect.center().y() < screen.geometry.center().y())
            frame.moveTop(trayRect.bottom());
        else
            frame.moveBottom(trayRect.top());
    } else {
        frame.moveTopRight(QPointF(screen.available.right() - margin, screen.available.top() + margin));
    }
    return kept(frame, screen.available);
}

QList<CallRecord> recentCalls(const QList<CallRecord>& calls) {
    return calls.mid(0, recentLimit);
}

QString quitTitle(bool recording) {
    return L10n::text(recording ? "Stop Recording and Quit" : "Quit Corvane");
}

} // namespace corvane::MenuBarPanelLayout
