#pragma once

#include "UI/Design/ButtonLook.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace corvane {

// A button that paints the look of its style for its current state; the styled buttons below
// differ only in the style and in how they take focus and keys.
class StyledButton : public QAbstractButton {
    Q_OBJECT

public:
    StyledButton(ButtonLook::Style style, const QString& title, QWidget* parent = nullptr);

    ButtonLook::Style buttonStyle() const { return style_; }
    ButtonLook::State state() const;
    ButtonLook look() const { return ButtonLook::of(state()); }
    bool isHovered() const { return hovered_; }
    // A destructive button draws its label in the live colour.
    void setDestructive(bool destructive);
    bool isDestructive() const { return destructive_; }
    // The fill's opacity as drawn now (animated toward 0 or 1).
    double fillOpacity() const { return fill_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    QFont labelFont() const;
    void restyle(bool animated);

private:
    QRectF faceRect() const;

    ButtonLook::Style style_;
    bool hovered_ = false;
    bool destructive_ = false;
    double fill_ = 0;
    QVariantAnimation* fillAnimation_ = nullptr;
};

} // namespace corvane
