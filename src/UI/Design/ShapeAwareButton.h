#pragma once

#include "UI/Design/StyledButton.h"

namespace corvane {

// Text links, footer buttons, symbol buttons and the pill's stop button: drawn by their variant,
// and as bordered push buttons (plain, borderless) or with their shapes shown when the user asks
// for button shapes.
class ShapeAwareButton : public StyledButton {
    Q_OBJECT

public:
    enum class Variant { plain, borderless, link, symbol, pillStop };

    ShapeAwareButton(Variant variant, const QString& title, QWidget* parent = nullptr);

    Variant variant() const { return variant_; }
    static ButtonLook::Style styleOf(Variant variant);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Variant variant_;
};

} // namespace corvane
