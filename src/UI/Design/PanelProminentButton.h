#pragma once

#include "UI/Design/StyledButton.h"

namespace corvane {

// The main button of the call prompt and the setup demo: the prominent face. With
// takesKeyboardFocus it takes focus and triggers on Space and Return when pressed and on each
// auto-repeat; without it, it takes no focus and handles no keys.
class PanelProminentButton : public StyledButton {
    Q_OBJECT

public:
    PanelProminentButton(const QString& title, bool takesKeyboardFocus, QWidget* parent = nullptr);

    bool takesKeyboardFocus() const { return takesKeyboardFocus_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool takesKeyboardFocus_;
};

} // namespace corvane
