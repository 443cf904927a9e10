#pragma once

#include <QPainterPath>
#include <QRectF>

#include <functional>

class QPainter;
class QPalette;
class QWidget;

namespace corvane::Design {

// The ring that shows where the keyboard is: the style and every control that paints itself draw
// it through here, so each Tab stop shows the same ring in the colour of Design::Palette.
void paintFocusRing(QPainter& painter, const QRectF& around, double radius, const QPalette& palette,
                    const QWidget* owner);
void paintFocusRing(QPainter& painter, const QPainterPath& shape, const QPalette& palette,
                    const QWidget* owner);

// Told the widget of each ring drawn from now on (the view tests check that every Tab stop shows
// one); an empty function stops it.
void watchFocusRings(std::function<void(const QWidget*)> watcher);

} // namespace corvane::Design
