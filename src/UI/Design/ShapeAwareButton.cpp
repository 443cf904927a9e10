#include "UI/Design/ShapeAwareButton.h"

#include "UI/Design/Accessibility.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace corvane {

ButtonLook::Style ShapeAwareButton::styleOf(Variant variant) {
    switch (variant) {
    case Variant::plain:
        return ButtonLook::Style::plain;
    case Variant::borderless:
        return ButtonLook::Style::borderless;
    case Variant::link:
        return ButtonLook::Style::link;
    case Variant::symbol:
        return ButtonLook::Style::symbol;
    case Variant::pillStop:
        return ButtonLook::Style::pillStop;
    }
    return ButtonLook::Style::plain;
}

ShapeAwareButton::ShapeAwareButton(Variant variant, const QString& title, QWidget* parent)
    : StyledButton(styleOf(variant), title, parent), variant_(variant) {
    Design::setAccessible(this, QAccessible::NoRole,
                          title); // Qt's own button interface, with its press action
}

QSize ShapeAwareButton::sizeHint() const {
    if (!look().systemButton)
        return StyledButton::sizeHint();
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    const QSize label = fontMetrics().size(Qt::TextShowMnemonic, text());
    return QWidget::style()->sizeFromContents(QStyle::CT_PushButton, &option, label, this);
}

void ShapeAwareButton::paintEvent(QPaintEvent* event) {
    if (!look().systemButton) {
        StyledButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    option.icon = icon();
    if (isDown())
        option.state |= QStyle::State_Sunken;
    QWidget::style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
}

} // namespace corvane
