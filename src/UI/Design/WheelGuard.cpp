#include "UI/Design/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace corvane::Design {

namespace {
bool changesWithTheWheel(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           (qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget));
}

QScrollArea* pageOf(const QWidget* widget) {
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(parent))
            return area;
    return nullptr;
}
} // namespace

void WheelGuard::install() {
    if (!qApp || qApp->findChild<WheelGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new WheelGuard(qApp));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // The wheel would give such a control the focus before it reaches this filter.
    if (event->type() == QEvent::Polish && widget && changesWithTheWheel(widget) &&
        widget->focusPolicy() == Qt::WheelFocus && pageOf(widget))
        widget->setFocusPolicy(Qt::StrongFocus);
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    // A spin box's wheel goes to its line edit first; the spin box decides.
    if (widget && !changesWithTheWheel(widget) && widget->parentWidget() &&
        qobject_cast<QAbstractSpinBox*>(widget->parentWidget()))
        widget = widget->parentWidget();
    QScrollArea* page =
        widget && changesWithTheWheel(widget) && !widget->hasFocus() ? pageOf(widget) : nullptr;
    if (!page)
        return QObject::eventFilter(watched, event);
    // Straight to the page's scroll bar, which scrolls it as a wheel over the page would.
    QCoreApplication::sendEvent(page->verticalScrollBar(), event);
    return true;
}

} // namespace corvane::Design
