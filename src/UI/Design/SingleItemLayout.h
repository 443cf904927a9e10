#pragma once

#include <QLayout>

namespace corvane {

// A layout that measures and places only its first item; further items are kept (and deleted
// with the layout) but neither measured nor placed.
class SingleItemLayout : public QLayout {
    Q_OBJECT

public:
    using QLayout::QLayout;
    ~SingleItemLayout() override;

    void addItem(QLayoutItem* item) override { items_.append(item); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(items_.size()); }
    void setGeometry(const QRect& rect) override;

protected:
    // The height the first item is given in bounds of that height.
    virtual int placedHeight(int width, int height) const {
        (void)width;
        return height;
    }
    QLayoutItem* first() const { return items_.isEmpty() ? nullptr : items_.first(); }

private:
    QList<QLayoutItem*> items_;
};

} // namespace corvane
