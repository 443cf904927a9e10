#include "UI/Design/ScaledSystemButton.h"

#include "UI/Design/Accessibility.h"
#include "UI/Design/ButtonLook.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/Palette.h"

#include <QEvent>

namespace corvane {

ScaledSystemButton::ScaledSystemButton(Kind kind, const QString& title, QWidget* parent)
    : QPushButton(title, parent), kind_(kind) {
    setAutoDefault(false);
    Design::scaledControls(this, ControlSize::regular);
    Design::setAccessible(this, QAccessible::NoRole, title);
    restyle();
}

void ScaledSystemButton::setDestructive(bool destructive) {
    destructive_ = destructive;
    restyle();
}

void ScaledSystemButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::FontChange)
        restyle();
}

void ScaledSystemButton::restyle() {
    ButtonLook::State state;
    state.style =
        kind_ == Kind::prominent ? ButtonLook::Style::scaledProminent : ButtonLook::Style::scaledBordered;
    state.controlSize = Design::controlSize(this);
    state.scale = Design::scale(this);
    const ButtonLook look = ButtonLook::of(state);
    const QFont wanted = look.labelRole->font(state.scale, look.labelWeight);
    if (font() != wanted)
        setFont(wanted);
    QPalette colours = parentWidget() ? parentWidget()->palette() : palette();
    if (kind_ == Kind::prominent) {
        colours.setColor(QPalette::Button, colours.color(QPalette::Highlight));
        colours.setColor(QPalette::ButtonText, colours.color(QPalette::HighlightedText));
    }
    if (destructive_)
        colours.setColor(QPalette::ButtonText, Design::Palette::live(colours));
    setPalette(colours);
}

} // namespace corvane
