#include "UI/Design/ReadingColumn.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
const char* const widthProperty = "corvane.readingColumnWidth";
const char* const scaleProperty = "corvane.readingColumnScale";
} // namespace

double ReadingColumn::minimumInset() const {
    switch (scale.level()) {
    case TextScale::Level::standard:
        return 128;
    case TextScale::Level::large:
        return 152;
    case TextScale::Level::larger:
        return 176;
    case TextScale::Level::largest:
        return 224;
    }
    return 128;
}

double ReadingColumn::textWidth(double gutter) const {
    return std::max(std::min(detailWidth - 64 - gutter * scale.factor(), measure()), 180.0);
}

double ReadingColumn::textLeading(double gutter) const {
    const double guttered = gutter * scale.factor() + 32;
    const double widest = std::max(guttered, detailWidth - 32 - textWidth(gutter));
    const double preferred = std::max({minimumInset(), (detailWidth - measure()) / 2, guttered});
    return std::min(widest, preferred);
}

ReadingColumn ReadingColumn::of(const QWidget* widget) {
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        const QVariant width = at->property(widthProperty);
        if (width.isValid())
            return {width.toDouble(),
                    TextScale(static_cast<TextScale::Level>(at->property(scaleProperty).toInt()))};
    }
    return {};
}

void ReadingColumn::publish(QWidget* pane, const ReadingColumn& column) {
    if (of(pane) == column && pane->property(widthProperty).isValid())
        return;
    pane->setProperty(widthProperty, column.detailWidth);
    pane->setProperty(scaleProperty, static_cast<int>(column.scale.level()));
    for (ReadingColumnLayout* layout : pane->findChildren<ReadingColumnLayout*>()) {
        layout->invalidate();
        if (QWidget* row = layout->parentWidget())
            row->updateGeometry();
    }
}

ReadingColumnLayout::ReadingColumnLayout(QWidget* row, double gutter) : QLayout(row), gutter_(gutter) {
    setContentsMargins(0, 0, 0, 0);
}

ReadingColumnLayout::~ReadingColumnLayout() {
    delete item_;
}

ReadingColumn ReadingColumnLayout::column() const {
    return ReadingColumn::of(parentWidget());
}

QRect ReadingColumnLayout::blockGeometry(const QRect& row) const {
    const ReadingColumn at = column();
    const int width = static_cast<int>(std::lround(at.textWidth(gutter_)));
    const int inset = static_cast<int>(std::lround(at.textLeading(gutter_)));
    const int height = item_ && item_->hasHeightForWidth() ? item_->heightForWidth(width) : row.height();
    return {row.x() + inset, row.y(), width, std::min(height, row.height())};
}

void ReadingColumnLayout::addItem(QLayoutItem* item) {
    // One block per row; a second one is refused.
    if (item_) {
        delete item;
        return;
    }
    item_ = item;
}

QLayoutItem* ReadingColumnLayout::itemAt(int index) const {
    return index == 0 ? item_ : nullptr;
}

QLayoutItem* ReadingColumnLayout::takeAt(int index) {
    if (index != 0 || !item_)
        return nullptr;
    return std::exchange(item_, nullptr);
}

QSize ReadingColumnLayout::sizeHint() const {
    if (!item_)
        return {};
    const ReadingColumn at = column();
    const int width = static_cast<int>(std::lround(at.textWidth(gutter_)));
    const int inset = static_cast<int>(std::lround(at.textLeading(gutter_)));
    const int height = item_->hasHeightForWidth() ? item_->heightForWidth(width) : item_->sizeHint().height();
    return {inset + width, height};
}

QSize ReadingColumnLayout::minimumSize() const {
    if (!item_)
        return {};
    return {0, sizeHint().height()};
}

bool ReadingColumnLayout::hasHeightForWidth() const {
    return item_ && item_->hasHeightForWidth();
}

int ReadingColumnLayout::heightForWidth(int) const {
    // The block's width follows the column, not the row.
    return sizeHint().height();
}

void ReadingColumnLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (item_)
        item_->setGeometry(blockGeometry(rect));
}

QWidget* inReadingColumn(QWidget* block, double gutter, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new ReadingColumnLayout(row, gutter);
    layout->addWidget(block);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return row;
}

} // namespace corvane
