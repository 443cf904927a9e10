#pragma once

#include "UI/Design/HierarchicalStyle.h"

class QWidget;

namespace corvane::Design {

// Draws a widget's text in a level of the primary colour (secondary for detail lines), kept when
// the surrounding palette changes.
void setForeground(QWidget* widget, HierarchicalStyle style);

} // namespace corvane::Design
