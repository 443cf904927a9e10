#pragma once

#include <QColor>
#include <QPalette>

namespace corvane::Design::Palette {

// The two signal colours, fixed, with a variant for light and one for dark windows, chosen by the
// lightness of the palette's Window colour. Read them from the widget's palette at paint time, so
// a palette change recolours everything.
// Red: anything recording now.
QColor live(const QPalette& palette);
// Orange: anything that needs the user.
QColor attention(const QPalette& palette);

bool isDark(const QPalette& palette);

} // namespace corvane::Design::Palette
