#include "UI/Design/Accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace corvane::Design {

namespace {
const char* const roleProperty = "corvane.accessibleRole";
const char* const hiddenProperty = "corvane.accessibilityHidden";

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

private:
    bool hidden_;
};

// Consulted after Qt's own factory, so only classes Qt does not know (our custom widgets) reach it.
QAccessibleInterface* factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const bool hidden = widget->property(hiddenProperty).toBool();
    const QVariant role = widget->property(roleProperty);
    if (!hidden && !role.isValid())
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
    widget->setAccessibleName(label);
    widget->setAccessibleDescription(value);
}

void hideFromAccessibility(QWidget* widget) {
    installFactory();
    widget->setProperty(hiddenProperty, true);
    widget->setAccessibleName(QString());
}

bool isHiddenFromAccessibility(const QWidget* widget) {
    return widget->property(hiddenProperty).toBool();
}

} // namespace corvane::Design
