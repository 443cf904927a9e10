#include "UI/Design/RowButton.h"

#include "UI/Design/Accessibility.h"

namespace corvane {

RowButton::RowButton(const QString& title, QWidget* parent)
    : StyledButton(ButtonLook::Style::row, title, parent) {
    Design::setAccessible(this, QAccessible::NoRole,
                          title); // Qt's own button interface, with its press action
}

} // namespace corvane
