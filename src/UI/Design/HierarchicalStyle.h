#pragma once

#include <QColor>
#include <QPalette>

namespace corvane {

// The foreground levels of text and symbols: the palette's text colour at falling opacities.
enum class HierarchicalStyle { primary, secondary, tertiary, quaternary };

double opacity(HierarchicalStyle style);
// base is WindowText on a window background, Text on a base (list, field) background.
QColor color(const QPalette& palette, HierarchicalStyle style,
             QPalette::ColorRole base = QPalette::WindowText);

} // namespace corvane
