#pragma once

#include <QToolButton>

namespace corvane {

// One segment of a segmented picker (the detail's Summary and Transcript): a checkable button
// whose selected state shows as a filled segment in the selection colour, 3:1 against the window
// around it, with its label at 4.5:1 on that fill; the others are outlined. It grows with its
// text, and shows a focus ring while it has the keyboard.
class SegmentButton : public QToolButton {
    Q_OBJECT

public:
    explicit SegmentButton(const QString& title, QWidget* parent = nullptr);

    // What a segment paints, selected or not, on a palette.
    static QColor fill(const QPalette& palette, bool selected);
    static QColor label(const QPalette& palette, bool selected);
    static QColor edge(const QPalette& palette);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace corvane
