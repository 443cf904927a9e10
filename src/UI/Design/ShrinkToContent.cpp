#include "UI/Design/ShrinkToContent.h"

#include <QWidget>

#include <algorithm>

namespace corvane {

ShrinkToContent::ShrinkToContent(QWidget* parent) : SingleItemLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
}

QSizeF ShrinkToContent::reportedSize(std::optional<double> offeredWidth, std::optional<double> offeredHeight,
                                     QSizeF ideal) {
    return {offeredWidth.value_or(ideal.width()),
            std::min(offeredHeight.value_or(ideal.height()), ideal.height())};
}

int ShrinkToContent::idealHeight(std::optional<int> width) const {
    QLayoutItem* item = first();
    if (!item)
        return 0;
    if (width && item->hasHeightForWidth())
        return item->heightForWidth(*width);
    return item->sizeHint().height();
}

QSize ShrinkToContent::sizeHint() const {
    QLayoutItem* item = first();
    return item ? item->sizeHint() : QSize(0, 0);
}

QSize ShrinkToContent::minimumSize() const {
    QLayoutItem* item = first();
    return item ? QSize(item->minimumSize().width(), 0) : QSize(0, 0);
}

QSize ShrinkToContent::maximumSize() const {
    if (!first())
        return {0, 0};
    return {QLAYOUTSIZE_MAX, std::max(idealHeight(std::nullopt), 0)};
}

int ShrinkToContent::placedHeight(int width, int height) const {
    return static_cast<int>(reportedSize(width, height, QSizeF(width, idealHeight(width))).height());
}

bool ShrinkToContent::hasHeightForWidth() const {
    QLayoutItem* item = first();
    return item && item->hasHeightForWidth();
}

int ShrinkToContent::heightForWidth(int width) const {
    return idealHeight(width);
}

} // namespace corvane
