#include "UI/Design/RowOrColumnLayout.h"

#include <algorithm>

namespace corvane {

RowOrColumnLayout::RowOrColumnLayout(bool centred, QWidget* parent) : QLayout(parent), centred_(centred) {
    setContentsMargins(0, 0, 0, 0);
}

RowOrColumnLayout::~RowOrColumnLayout() {
    qDeleteAll(items_);
}

QLayoutItem* RowOrColumnLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.takeAt(index);
}

int RowOrColumnLayout::rowWidth() const {
    int width = 0;
    int shown = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        ++shown;
    }
    return width + std::max(shown - 1, 0) * gap();
}

int RowOrColumnLayout::rowHeight() const {
    int height = 0;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            height = std::max(height, item->sizeHint().height());
    return height;
}

int RowOrColumnLayout::columnHeight() const {
    int height = 0;
    int shown = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        height += item->sizeHint().height();
        ++shown;
    }
    return height + std::max(shown - 1, 0) * gap();
}

QSize RowOrColumnLayout::sizeHint() const {
    return {rowWidth(), rowHeight()};
}

QSize RowOrColumnLayout::minimumSize() const {
    int width = 0;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            width = std::max(width, item->sizeHint().width());
    return {width, rowHeight()};
}

int RowOrColumnLayout::heightForWidth(int width) const {
    return fitsInRow(width) ? rowHeight() : columnHeight();
}

void RowOrColumnLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    isRow_ = fitsInRow(rect.width());
    if (isRow_) {
        int x = rect.x() + (centred_ ? (rect.width() - rowWidth()) / 2 : 0);
        const int height = rowHeight();
        for (QLayoutItem* item : items_) {
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            item->setGeometry({x, rect.y() + (height - hint.height()) / 2, hint.width(), hint.height()});
            x += hint.width() + gap();
        }
        return;
    }
    int y = rect.y();
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        const int width = std::min(hint.width(), rect.width());
        const int x = rect.x() + (centred_ ? (rect.width() - width) / 2 : 0);
        item->setGeometry({x, y, width, hint.height()});
        y += hint.height() + gap();
    }
}

} // namespace corvane
