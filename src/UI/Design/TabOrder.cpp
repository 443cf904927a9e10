#include "UI/Design/TabOrder.h"

#include <QLayout>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace corvane::Design {

namespace {
void collect(QLayout* layout, std::vector<QWidget*>& stops);

void collect(QWidget* widget, std::vector<QWidget*>& stops) {
    if (widget->focusPolicy() & Qt::TabFocus)
        stops.push_back(widget);
    if (widget->layout())
        collect(widget->layout(), stops);
    if (auto* area = qobject_cast<QScrollArea*>(widget); area && area->widget())
        collect(area->widget(), stops);
}

void collect(QLayout* layout, std::vector<QWidget*>& stops) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            collect(widget, stops);
        else if (QLayout* inner = item->layout())
            collect(inner, stops);
    }
}
} // namespace

void tabInLayoutOrder(QWidget* root) {
    if (!root || !root->layout())
        return;
    std::vector<QWidget*> stops;
    collect(root->layout(), stops);
    if (stops.empty())
        return;
    // Anchored where the earliest of them stands in the window's order.
    for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain())
        if (std::find(stops.begin(), stops.end(), w) != stops.end()) {
            QWidget::setTabOrder(w, stops.front());
            break;
        }
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

} // namespace corvane::Design
