#pragma once

#include <QLabel>
#include <QTextLayout>

#include <memory>

namespace corvane::Design {

// Text that may come from outside, shown literally over as many lines as it needs: it wraps at
// word boundaries and, for a word wider than the label, inside the word, so a long string never
// widens its window. Set it with setText. What is beyond the limit is cut with "…" on screen
// (Design::laidOutPart: Qt lays a long word out in quadratic time), while text(), screen readers and Copy
// keep the whole text. Selectable, it selects with the mouse and copies with the keyboard or its menu. With
// setWordWrap(false) it keeps to its lines.
class WrappingLabel : public QLabel {
    Q_OBJECT

public:
    static constexpr qsizetype defaultLimit = 5000;

    explicit WrappingLabel(const QString& text = {}, QWidget* parent = nullptr,
                           qsizetype limit = defaultLimit);
    ~WrappingLabel() override;

    // The text as drawn.
    QString shownText() const;
    void setSelectable(bool selectable);
    bool isSelectable() const { return selectable_; }
    // What Copy puts on the clipboard: the selected part, with the rest of the text when the
    // selection reaches the "…" of a cut.
    QString selectedText() const;
    Q_INVOKABLE void selectAll();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Follows a new text: setText is not virtual, so every use compares.
    void sync() const;
    // The text laid out at a width (of the text, inside the margins), kept for the last width asked.
    const QTextLayout& laidOut(double width) const;
    double naturalWidth() const;
    int horizontalMargins() const;
    int verticalMargins() const;
    QRectF textArea() const;
    QPointF origin() const;
    // The position in the shown text under the point.
    int positionAt(const QPointF& point) const;
    Q_INVOKABLE void copy() const;

    qsizetype limit_;
    bool selectable_ = false;
    bool selecting_ = false;
    mutable int anchor_ = 0;
    mutable int position_ = 0;

    mutable QString source_;
    mutable QString shown_;
    mutable std::unique_ptr<QTextLayout> layout_;
    mutable double layoutWidth_ = -1;
    mutable bool layoutWraps_ = true;
    mutable double height_ = 0;
    mutable double natural_ = -1;
};

} // namespace corvane::Design
