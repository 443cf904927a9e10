#pragma once

#include "Store/CallRecord.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace corvane::MenuBarPanelLayout {

inline constexpr double margin = 8;
inline constexpr int recentLimit = 5;

struct Screen {
    QRectF geometry;
    QRectF available;
};

// The usable height: a forced height when it is finite and positive (at most a widget's largest
// height), else the available height of the panel's screen less 16.
double maximumHeight(const QRectF& available, std::optional<double> forcedHeight);

// Where the panel goes, in screen coordinates (y down). Under a tray icon that reports where it
// is: right edges aligned, below an icon in the top half of its screen, above one in the bottom
// half. Otherwise at the top right of the available area of the screen with the pointer, 8 in.
// The height is capped at maximumHeight and the frame kept on screen. An empty screen list
// places the panel at the origin.
QRectF place(const QRectF& trayRect, const QList<Screen>& screens, QPointF pointer, QSizeF size,
             std::optional<double> forcedHeight);

// The calls the panel lists: the first five of the store's order.
QList<CallRecord> recentCalls(const QList<CallRecord>& calls);
// "Quit Corvane", or "Stop Recording and Quit" while a recording runs.
QString quitTitle(bool recording);

} // namespace corvane::MenuBarPanelLayout
