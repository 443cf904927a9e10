#pragma once

#include <QLabel>

namespace corvane::Design {

// One line of text that may come from outside (a title, a source name): shown literally and cut
// with "…" at the label's width, so a long string never widens its window. Screen readers get the
// whole text, and so does the tooltip of a cut line.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    // Where the cut falls; Qt::ElideMiddle keeps a line's end (a subtitle's length) in view.
    void setElideMode(Qt::TextElideMode mode);
    const QString& fullText() const { return full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    QString longestLine() const;

    QString full_;
    // The part that can show on one line: no screen is wide enough for more.
    QString line_;
    Qt::TextElideMode mode_ = Qt::ElideRight;
};

} // namespace corvane::Design
