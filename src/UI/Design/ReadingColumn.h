#pragma once

#include "UI/Design/TextScale.h"

#include <QLayout>

class QWidget;

namespace corvane {

// The column that reading text is set in: a measure that stops growing, a gutter kept free on
// the left, and a drift toward the centre of wide panes. All blocks of a pane share it.
struct ReadingColumn {
    double detailWidth = 584; // from the measured widget's left edge to the window content's right edge
    TextScale scale = TextScale::standard;

    bool operator==(const ReadingColumn&) const = default;

    // The longest text line (520 × factor) and the least inset, by scale.
    double measure() const { return 520 * scale.factor(); }
    double minimumInset() const;
    double textWidth(double gutter) const;
    double textLeading(double gutter) const;

    // What a pane published for its subtree; the default outside such a pane.
    static ReadingColumn of(const QWidget* widget);
    // Publishes the column to the pane's subtree and lays out the blocks placed in it again.
    static void publish(QWidget* pane, const ReadingColumn& column);
};

// Places its one item at the column's width and inset inside the full width it is given.
class ReadingColumnLayout : public QLayout {
    Q_OBJECT

public:
    ReadingColumnLayout(QWidget* row, double gutter);
    ~ReadingColumnLayout() override;

    double gutter() const { return gutter_; }
    QRect blockGeometry(const QRect& row) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return item_ ? 1 : 0; }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    ReadingColumn column() const;

    double gutter_;
    QLayoutItem* item_ = nullptr;
};

// A full-width row holding the block at the reading column's width and inset.
QWidget* inReadingColumn(QWidget* block, double gutter, QWidget* parent = nullptr);

} // namespace corvane
