#include "UI/Design/Accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

#include <algorithm>

namespace corvane::Design {

namespace {
const char* const roleProperty = "corvane.accessibleRole";
const char* const hiddenProperty = "corvane.accessibilityHidden";
const char* const actionsName = "corvane.accessibleActions";

// The actions of one widget, kept as its child so they go with it.
class ActionList : public QObject {
public:
    explicit ActionList(QWidget* widget) : QObject(widget) { setObjectName(QLatin1String(actionsName)); }
    QList<AccessibleAction> actions;
    bool childrenIgnored = false;
};

ActionList* actionList(const QWidget* widget) {
    return widget ? widget->findChild<ActionList*>(QLatin1String(actionsName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

class DesignAccessible : public QAccessibleWidget {
public:
    DesignAccessible(QWidget* widget, QAccessible::Role role, bool hidden)
        : QAccessibleWidget(widget, role), hidden_(hidden) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (hidden_)
            state.invisible = true;
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        return hidden_ ? QString() : QAccessibleWidget::text(kind);
    }
    int childCount() const override { return ignoresChildren() ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        return ignoresChildren() ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return ignoresChildren() ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    QStringList actionNames() const override {
        QStringList names;
        if (const ActionList* list = actionList(widget()))
            for (const AccessibleAction& action : list->actions)
                names << action.name;
        return names + QAccessibleWidget::actionNames();
    }
    QString localizedActionName(const QString& name) const override {
        return ownAction(name) ? name : QAccessibleWidget::localizedActionName(name);
    }
    QString localizedActionDescription(const QString& name) const override {
        return ownAction(name) ? name : QAccessibleWidget::localizedActionDescription(name);
    }
    void doAction(const QString& name) override {
        if (!runAccessibleAction(widget(), name))
            QAccessibleWidget::doAction(name);
    }

private:
    bool ignoresChildren() const {
        const ActionList* list = actionList(widget());
        return list && list->childrenIgnored;
    }
    bool ownAction(const QString& name) const {
        const ActionList* list = actionList(widget());
        return list && std::any_of(list->actions.cbegin(), list->actions.cend(),
                                   [&](const AccessibleAction& action) { return action.name == name; });
    }

private:
    bool hidden_;
};

// Qt's own interfaces of the interactive controls carry their actions (press, toggle, set value)
// and text; a role alone must not replace them.
bool isStandardControl(const QWidget* widget) {
    return widget->inherits("QAbstractButton") || widget->inherits("QAbstractSlider") ||
           widget->inherits("QAbstractSpinBox") || widget->inherits("QComboBox") ||
           widget->inherits("QLineEdit") || widget->inherits("QTextEdit") ||
           widget->inherits("QPlainTextEdit") || widget->inherits("QAbstractItemView");
}

// Installed factories are asked before Qt's own, so this one answers only for our custom widgets
// and for elements that are hidden or carry named actions.
QAccessibleInterface* factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const bool hidden = widget->property(hiddenProperty).toBool();
    const QVariant role = widget->property(roleProperty);
    if (!hidden && !actionList(widget) && (!role.isValid() || isStandardControl(widget)))
        return nullptr;
    return new DesignAccessible(
        widget, role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessible::Graphic, hidden);
}

void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}
} // namespace

void setAccessible(QWidget* widget, QAccessible::Role role, const QString& label, const QString& value) {
    installFactory();
    if (role != QAccessible::NoRole)
        widget->setProperty(roleProperty, static_cast<int>(role));
    // Qt 6.4 raises a change event on every set, even of the same text: a meter refreshing many
    // times a second would flood the screen reader, which then drops what it is told to speak.
    if (widget->accessibleName() != label)
        widget->setAccessibleName(label);
    if (widget->accessibleDescription() != value)
        widget->setAccessibleDescription(value);
}

void setAccessibleActions(QWidget* widget, QList<AccessibleAction> actions, bool childrenIgnored) {
    installFactory();
    ActionList* list = actionList(widget);
    if (!list)
        list = new ActionList(widget);
    list->actions = std::move(actions);
    list->childrenIgnored = childrenIgnored;
}

QStringList accessibleActionNames(const QWidget* widget) {
    QStringList names;
    if (const ActionList* list = actionList(widget))
        for (const AccessibleAction& action : list->actions)
            names << action.name;
    return names;
}

bool runAccessibleAction(QWidget* widget, const QString& name) {
    const ActionList* list = actionList(widget);
    if (!list)
        return false;
    for (const AccessibleAction& action : list->actions) {
        if (action.name == name) {
            // The action may rebuild the widget: run a copy.
            const auto run = action.run;
            if (run)
                run();
            return true;
        }
    }
    return false;
}

void hideFromAccessibility(QWidget* widget) {
    installFactory();
    widget->setProperty(hiddenProperty, true);
    if (!widget->accessibleName().isEmpty())
        widget->setAccessibleName(QString());
}

bool isHiddenFromAccessibility(const QWidget* widget) {
    return widget->property(hiddenProperty).toBool();
}

} // namespace corvane::Design
