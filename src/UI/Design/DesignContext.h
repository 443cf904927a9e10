#pragma once

#include "UI/Design/ControlSize.h"
#include "UI/Design/TextRole.h"
#include "UI/Design/TextScale.h"
#include "UI/Design/TextWeight.h"

#include <QEvent>

#include <optional>

class QWidget;

namespace corvane::Design {

// The scale of the nearest TextScaleRoot among the widget and its ancestors; standard under none.
// Custom widgets read it in sizeHint() and paintEvent() and never keep a size.
TextScale scale(const QWidget* widget);

// Gives the widget the role's font at the scale it sits under, now and again whenever that scale
// changes, the widget moves to another root, or it is first shown. Reading text that needs line
// spacing is laid out with applyLineSpacing; the role itself sets none.
void setTextRole(QWidget* widget, TextRole role, std::optional<TextWeight> weight = std::nullopt);
std::optional<TextRole> textRole(const QWidget* widget);

// Records the base control size, so that the widget's control size is the base stepped by the
// scale it sits under. A standard control without a text role of its own takes the size's label
// font, and every such widget its minimum height.
void scaledControls(QWidget* widget, ControlSize base);
// The stepped size (regular for a widget without a base).
ControlSize controlSize(const QWidget* widget);

// Applies the role and the control size of every widget under the root that belongs to it (not
// to a nested root), then asks each for a new layout and a repaint, and sends each the
// scaleChange event. The roots call it; a caller that moves a shown subtree from one root to
// another calls it for that subtree.
void refresh(QWidget* root);

// The event a widget gets when the scale it sits under may have changed: views that size parts
// of their own by the scale look at it again.
QEvent::Type scaleChange();
// Whether the event may bring a new scale: scaleChange, or the widget shown, polished or moved
// under another parent (built apart and moved under a root of another scale).
bool mayChangeScale(const QEvent* event);

} // namespace corvane::Design
