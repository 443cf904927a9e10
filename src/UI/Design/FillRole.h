#pragma once

#include "UI/Design/DisplayOptions.h"
#include "UI/Design/HierarchicalStyle.h"

#include <QColor>
#include <QPalette>

namespace corvane {

// The neutral fill behind hovered rows and buttons, meter tracks and similar surfaces: tertiary
// under increased contrast, else quaternary. No view decides it for itself.
struct FillRole {
    static HierarchicalStyle style(const DisplayOptions& options);
    static QColor color(const QPalette& palette, const DisplayOptions& options = DisplayOptions::current());
};

} // namespace corvane
