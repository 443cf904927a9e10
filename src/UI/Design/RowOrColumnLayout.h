#pragma once

#include <QLayout>

namespace corvane {

// Lays its items out in a row when the row fits the width it is given, else in a column;
// decided again on every resize. Centred or leading, with one spacing both ways.
class RowOrColumnLayout : public QLayout {
    Q_OBJECT

public:
    RowOrColumnLayout(bool centred, QWidget* parent = nullptr);
    ~RowOrColumnLayout() override;

    // The width the items need side by side.
    int rowWidth() const;
    bool fitsInRow(int width) const { return rowWidth() <= width; }
    bool isRow() const { return isRow_; }

    void addItem(QLayoutItem* item) override { items_.append(item); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    int gap() const { return std::max(spacing(), 0); }
    int columnHeight() const;
    int rowHeight() const;

    bool centred_;
    bool isRow_ = true;
    QList<QLayoutItem*> items_;
};

} // namespace corvane
