#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace corvane::Design {

// The accessibility the views give: the accessible name is the label, the accessible description
// the value (AT-SPI reads both; a static element has no text value of its own), and, for a
// custom-drawn widget, the role. Standard controls keep the role Qt gives them: pass
// QAccessible::NoRole to leave it.
void setAccessible(QWidget* widget, QAccessible::Role role, const QString& label, const QString& value = {});

// Decorative elements (symbol images, marks): reported to assistive technologies as invisible,
// with no name, so that screen readers pass over them.
void hideFromAccessibility(QWidget* widget);
bool isHiddenFromAccessibility(const QWidget* widget);

} // namespace corvane::Design
