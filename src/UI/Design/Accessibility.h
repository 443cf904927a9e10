#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace corvane::Design {

// The accessibility the views give: the accessible name is the label, the accessible description
// the value (AT-SPI reads both; a static element has no text value of its own), and, for a
// custom-drawn widget, the role. Interactive standard controls (buttons, sliders, fields, lists)
// keep Qt's own role and actions whatever role is passed; QAccessible::NoRole leaves any widget's.
void setAccessible(QWidget* widget, QAccessible::Role role, const QString& label, const QString& value = {});

// Named actions an assistive technology can run on the element ("Dismiss", "Take Notes"); the
// first is its default action. With childrenIgnored the element stands for its whole subtree: its
// children are not offered to assistive technologies (their controls are reached by the actions).
struct AccessibleAction {
    QString name;
    std::function<void()> run;
};
void setAccessibleActions(QWidget* widget, QList<AccessibleAction> actions, bool childrenIgnored = false);
QStringList accessibleActionNames(const QWidget* widget);
// Runs the named action as an assistive technology would; whether the widget has it.
bool runAccessibleAction(QWidget* widget, const QString& name);

// Decorative elements (symbol images, marks): reported to assistive technologies as invisible,
// with no name, so that screen readers pass over them.
void hideFromAccessibility(QWidget* widget);
bool isHiddenFromAccessibility(const QWidget* widget);

} // namespace corvane::Design
