#include "UI/ViewModels/Panels/ScreenSet.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace corvane {

const ScreenSet::Screen* ScreenSet::primaryScreen() const {
    return primary && *primary < screens.size() ? &screens[*primary] : nullptr;
}

QRectF ScreenSet::fromQt(const QRectF& rect) const {
    return {rect.x(), flipBase - (rect.y() + rect.height()), rect.width(), rect.height()};
}

QRectF ScreenSet::toQt(const QRectF& rect) const {
    // The flip is its own inverse.
    return fromQt(rect);
}

QPointF ScreenSet::pointFromQt(const QPointF& point) const {
    return {point.x(), flipBase - point.y()};
}

ScreenSet ScreenSet::current(QScreen* qa) {
    ScreenSet set;
    const QList<QScreen*> all = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        set.flipBase = primary->geometry().y() + primary->geometry().height();
    for (QScreen* screen : all) {
        if (screen == primary)
            set.primary = set.screens.size();
        if (screen == qa)
            set.qaScreen = set.screens.size();
        set.screens.push_back(
            {set.fromQt(QRectF(screen->geometry())), set.fromQt(QRectF(screen->availableGeometry()))});
    }
    set.pointer = set.pointFromQt(QPointF(QCursor::pos()));
    return set;
}

} // namespace corvane
