#include "UI/Design/FocusRing.h"

#include "UI/Design/AppStyle.h"
#include "UI/Design/Palette.h"

#include <QPainter>

namespace corvane::Design {

namespace {
std::function<void(const QWidget*)>& watcher() {
    static std::function<void(const QWidget*)> watching;
    return watching;
}

void drawn(const QWidget* owner) {
    if (watcher())
        watcher()(owner);
}
} // namespace

void paintFocusRing(QPainter& painter, const QRectF& around, double radius, const QPalette& palette,
                    const QWidget* owner) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::focusRing(palette), AppStyle::ringWidth));
    painter.setBrush(Qt::NoBrush);
    const double inset = AppStyle::ringWidth / 2;
    painter.drawRoundedRect(around.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
    drawn(owner);
}

void paintFocusRing(QPainter& painter, const QPainterPath& shape, const QPalette& palette,
                    const QWidget* owner) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::focusRing(palette), AppStyle::ringWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
    drawn(owner);
}

void watchFocusRings(std::function<void(const QWidget*)> watcher_) {
    watcher() = std::move(watcher_);
}

} // namespace corvane::Design
