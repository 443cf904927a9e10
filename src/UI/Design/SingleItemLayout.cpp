#include "UI/Design/SingleItemLayout.h"

namespace corvane {

SingleItemLayout::~SingleItemLayout() {
    qDeleteAll(items_);
}

QLayoutItem* SingleItemLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.takeAt(index);
}

void SingleItemLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    // At the top-left corner, with the bounds as its size.
    if (QLayoutItem* item = first()) {
        QRect bounds = contentsRect();
        bounds.setHeight(placedHeight(bounds.width(), bounds.height()));
        item->setGeometry(bounds);
    }
}

} // namespace corvane
