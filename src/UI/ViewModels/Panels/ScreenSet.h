#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

class QScreen;

namespace corvane {

// The displays as floating panels see them, in panel coordinates: origin at the bottom-left of
// the primary screen, y upward, device-independent pixels. A value, so that placement rules can be
// tried on any arrangement (two displays, a small work area, no screen at all).
struct ScreenSet {
    struct Screen {
        QRectF frame;   // the whole display
        QRectF visible; // without the desktop's panels (the work area)
    };

    std::vector<Screen> screens;
    std::optional<std::size_t> primary;
    QPointF pointer;
    std::optional<std::size_t> qaScreen; // the display the test harness chose

    const Screen* primaryScreen() const;

    // Qt's top-left, y-down rectangle of the primary screen's coordinates into panel coordinates and
    // back: y-up = bottom of the primary screen − (y + height). flipBase is that bottom edge in Qt.
    double flipBase = 0;
    QRectF fromQt(const QRectF& rect) const;
    QRectF toQt(const QRectF& rect) const;
    QPointF pointFromQt(const QPointF& point) const;

    // The application's displays now: QGuiApplication::screens(), their geometry() and
    // availableGeometry(), the primary screen, QCursor::pos(), and qa when it names one of them.
    static ScreenSet current(QScreen* qa = nullptr);
};

} // namespace corvane
