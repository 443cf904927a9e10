#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QRectF>
#include <QString>

class QPainter;

namespace corvane::Design {

// The bundled icon set: one SVG per symbol name, drawn in plain shapes and tinted here. A
// rendered image is kept per name, size, device pixel ratio and colours. A name missing from the
// set draws nothing and logs one ERROR per name. Main thread only.

// ":/corvane/icons/<name>.svg"
QString symbolFile(const QString& name);
bool hasSymbol(const QString& name);

// The symbol filling a square of side pixels (device-independent), in one colour. The attention
// mark in one colour is its triangle with the exclamation mark cut out.
QImage renderSymbol(const QString& name, double side, double devicePixelRatio, const QColor& color);
// The attention mark in its two layers: the exclamation mark and the triangle.
QImage renderAttentionMark(double side, double devicePixelRatio, const QColor& mark, const QColor& triangle);

// A menu item's symbol: 16 pixels at 1× and 2×, in the palette's text colour.
QIcon menuIcon(const QString& name, const QPalette& palette);

// Draws into the square centred in rect, at the painter's device pixel ratio.
void paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);
void paintAttentionMark(QPainter& painter, const QRectF& rect, const QColor& mark, const QColor& triangle);

} // namespace corvane::Design
