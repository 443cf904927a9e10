#include "UI/Panels/PanelMeasure.h"

#include <QWidget>

#include <algorithm>

namespace corvane {

QSize measuredSize(const QWidget* content) {
    if (!content)
        return {};
    // As a layout would give it: the hint within the minimum and maximum sizes.
    const QSize hint = content->sizeHint()
                           .expandedTo(content->minimumSizeHint())
                           .expandedTo(content->minimumSize())
                           .boundedTo(content->maximumSize())
                           .expandedTo(QSize(0, 0));
    const int width = hint.width();
    const int height =
        content->hasHeightForWidth() ? std::max(content->heightForWidth(width), 0) : hint.height();
    return {width, height};
}

} // namespace corvane
