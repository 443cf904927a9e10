#pragma once

#include "UI/Design/DisplayOptions.h"
#include "UI/Design/HierarchicalStyle.h"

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

// The desktop's palette with the roles Qt and our views draw text and marks in made readable:
// the selection (and the tint of prominent buttons) against its own text at 4.5:1, placeholder
// and link texts against the window and the fields at 4.5:1. The application runs on it, in
// every appearance.
QPalette readableRoles(const QPalette& palette);

// A level of the text colour for text on the palette's background role, lightened no further
// than 4.5:1 allows.
QColor text(const QPalette& palette, HierarchicalStyle style,
            QPalette::ColorRole background = QPalette::Window);
// The edge of a control (an unticked box, a field, a button, an unselected segment): 3:1 against
// the window and against the control's own fill; a step stronger under increased contrast.
QColor controlEdge(const QPalette& palette, const DisplayOptions& options = DisplayOptions::current());
// The ring around what has the keyboard: 3:1 against the window.
QColor focusRing(const QPalette& palette);
// The fill of a selected segment and the text on it.
QColor selectedFill(const QPalette& palette);
QColor selectedText(const QPalette& palette);
// The attention colour as a mark on the window: 3:1.
QColor attentionMark(const QPalette& palette);

} // namespace corvane::Design::Palette
