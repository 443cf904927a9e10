#pragma once

#include "UI/ViewModels/MenuBar/MenuBarPresentation.h"

#include <QColor>
#include <QIcon>
#include <QImage>

namespace corvane::MenuBarGlyphs {

// The head glyph's drawing box, in units (y down).
inline constexpr double unitWidth = 20;
inline constexpr double unitHeight = 16;

// The head glyph (outline for listening, filled with the eyes cut out for a call in progress)
// in a square of side × side device-independent pixels, centred, in one colour.
QImage head(bool headIsFilled, int side, double devicePixelRatio, const QColor& color);

// What the tray shows for the glyph, in one colour: the head glyphs or the icon set's symbols,
// with the exclamation mark composited in while a recording has a fault, and a one-pixel halo
// round it in the halo colour, so it reads on a light and on a dark panel whatever the
// application's palette. Carries the tray's usual sizes at 1× and 2×.
QIcon trayIcon(MenuBarGlyph glyph, const QColor& color);
// Black round a light glyph, white round a dark one.
QColor halo(const QColor& color);
// The image with that halo round its shape.
QImage withHalo(const QImage& glyph, const QColor& halo);
// One of those images.
QImage trayImage(MenuBarGlyph glyph, int side, double devicePixelRatio, const QColor& color);

} // namespace corvane::MenuBarGlyphs
