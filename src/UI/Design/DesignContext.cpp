#include "UI/Design/DesignContext.h"

#include "UI/Design/TextScaleRoot.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QWidget>

namespace corvane::Design {

namespace {
const char* const roleProperty = "corvane.textRole";
const char* const weightProperty = "corvane.textWeight";
const char* const controlProperty = "corvane.controlSize";

std::optional<int> intProperty(const QWidget* widget, const char* name) {
    const QVariant value = widget->property(name);
    return value.isValid() ? std::optional(value.toInt()) : std::nullopt;
}

std::optional<ControlSize> baseControlSize(const QWidget* widget) {
    const auto base = intProperty(widget, controlProperty);
    return base ? std::optional(static_cast<ControlSize>(*base)) : std::nullopt;
}

void apply(QWidget* widget) {
    const TextScale at = scale(widget);
    const auto base = baseControlSize(widget);
    if (const auto role = textRole(widget)) {
        const auto weight = intProperty(widget, weightProperty);
        widget->setFont(
            role->font(at, weight ? std::optional(static_cast<TextWeight>(*weight)) : std::nullopt));
    } else if (base && (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget))) {
        widget->setFont(metrics(at.controlSize(*base)).label.font(at));
    }
    if (base)
        widget->setMinimumHeight(static_cast<int>(std::ceil(metrics(at.controlSize(*base)).minimumHeight)));
}

// Gives a widget with a role or a control size its font again when it is polished, when it moves
// and when it is shown: a subtree built apart is often polished (by a size hint) before it is put
// under its root, and only its top gets a parent change.
class Keeper : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish || event->type() == QEvent::ParentChange ||
            event->type() == QEvent::Show) {
            if (auto* widget = qobject_cast<QWidget*>(watched))
                apply(widget);
        }
        return false;
    }
};

// A layout and the layouts nested in it forget the sizes they measured: Qt clears a nested
// layout's only when the posted layout request runs.
void forgetSizes(QLayout* layout) {
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* nested = layout->itemAt(i)->layout())
            forgetSizes(nested);
}

void keep(QWidget* widget) {
    static Keeper* const keeper = new Keeper;
    widget->removeEventFilter(keeper);
    widget->installEventFilter(keeper);
}
} // namespace

TextScale scale(const QWidget* widget) {
    const TextScaleRoot* root = TextScaleRoot::nearest(widget);
    return root ? root->scale() : TextScale::standard;
}

void setTextRole(QWidget* widget, TextRole role, std::optional<TextWeight> weight) {
    widget->setProperty(roleProperty, static_cast<int>(role.value()));
    widget->setProperty(weightProperty, weight ? QVariant(static_cast<int>(*weight)) : QVariant());
    keep(widget);
    apply(widget);
}

std::optional<TextRole> textRole(const QWidget* widget) {
    const auto role = intProperty(widget, roleProperty);
    return role ? std::optional(TextRole(static_cast<TextRole::Case>(*role))) : std::nullopt;
}

void scaledControls(QWidget* widget, ControlSize base) {
    widget->setProperty(controlProperty, static_cast<int>(base));
    keep(widget);
    apply(widget);
}

ControlSize controlSize(const QWidget* widget) {
    const auto base = baseControlSize(widget);
    return scale(widget).controlSize(base.value_or(ControlSize::regular));
}

void refresh(QWidget* root) {
    if (!root)
        return;
    const TextScaleRoot* owner = TextScaleRoot::nearest(root);
    QList<QWidget*> widgets;
    // A nested root looks after its own subtree.
    for (QWidget* widget : QList<QWidget*>{root} + root->findChildren<QWidget*>())
        if (widget == root || TextScaleRoot::nearest(widget) == owner)
            widgets.append(widget);
    for (QWidget* widget : widgets)
        apply(widget);
    // Once every font is in place, children before their parents: a size measured on the way up,
    // before the posted layout requests run, already reads the new fonts.
    for (auto widget = widgets.crbegin(); widget != widgets.crend(); ++widget) {
        if (QLayout* layout = (*widget)->layout())
            forgetSizes(layout);
        (*widget)->updateGeometry();
        (*widget)->update();
    }
    // A view that measures itself reads the new sizes. A view may build parts anew on it, so
    // each widget is looked at only while it lives.
    QList<QPointer<QWidget>> told;
    for (QWidget* widget : widgets)
        told.append(widget);
    for (const QPointer<QWidget>& widget : told) {
        if (!widget)
            continue;
        QEvent changed(scaleChange());
        QCoreApplication::sendEvent(widget.data(), &changed);
    }
}

QEvent::Type scaleChange() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool mayChangeScale(const QEvent* event) {
    const auto type = event->type();
    return type == scaleChange() || type == QEvent::Show || type == QEvent::Polish ||
           type == QEvent::ParentChange;
}

} // namespace corvane::Design
