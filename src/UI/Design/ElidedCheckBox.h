#pragma once

#include <QCheckBox>

namespace corvane {

// A check box labelled with a name that may come from outside (a watched app's): shown literally
// on one line and cut with "…" at the box's width, so a long name never widens its window. The
// tooltip and screen readers get the whole name.
class ElidedCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit ElidedCheckBox(const QString& name, QWidget* parent = nullptr);

    const QString& fullText() const { return full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QSize sizeFor(const QString& text) const;
    void elide();

    QString full_;
};

} // namespace corvane
