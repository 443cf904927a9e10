#pragma once

#include <QString>
#include <QWidget>

namespace corvane {

// A title with the attention mark in front, at the label's own font size (give the label a text
// role). The title is looked up in the string table; long titles wrap. Assistive technologies read
// the title alone: the mark is painted, not a child.
class AttentionLabel : public QWidget {
    Q_OBJECT

public:
    // title: the English text, the key of the string table.
    explicit AttentionLabel(const char* title, QWidget* parent = nullptr);

    // The text shown (the table's form of the title).
    QString text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double markSide() const;
    double gap() const;
    QRectF textBounds(double width) const;

    QString text_;
};

} // namespace corvane
