#include "UI/Design/FillRole.h"

namespace corvane {

HierarchicalStyle FillRole::style(const DisplayOptions& options) {
    return options.increasesContrast ? HierarchicalStyle::tertiary : HierarchicalStyle::quaternary;
}

QColor FillRole::color(const QPalette& palette, const DisplayOptions& options) {
    return corvane::color(palette, style(options));
}

} // namespace corvane
