#include "UI/Design/PanelProminentButton.h"

#include "UI/Design/Accessibility.h"

#include <QKeyEvent>

namespace corvane {

PanelProminentButton::PanelProminentButton(const QString& title, bool takesKeyboardFocus, QWidget* parent)
    : StyledButton(ButtonLook::Style::panelProminent, title, parent),
      takesKeyboardFocus_(takesKeyboardFocus) {
    setFocusPolicy(takesKeyboardFocus ? Qt::StrongFocus : Qt::NoFocus);
    Design::setAccessible(this, QAccessible::NoRole,
                          title); // Qt's own button interface, with its press action
}

void PanelProminentButton::keyPressEvent(QKeyEvent* event) {
    const bool trigger =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!takesKeyboardFocus_ || !trigger) {
        // Without focus handling the keys go on to the window, as for any widget that ignores them.
        event->ignore();
        return;
    }
    // Key down and each repeat trigger at once, not on release.
    click();
    event->accept();
}

void PanelProminentButton::keyReleaseEvent(QKeyEvent* event) {
    const bool trigger =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (takesKeyboardFocus_ && trigger)
        event->accept();
    else
        event->ignore();
}

} // namespace corvane
