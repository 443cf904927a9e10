#include "UI/Design/ScaledSpacing.h"

#include <QBoxLayout>
#include <QEvent>

#include <cmath>

namespace corvane::ScaledSpacing {

bool mayHaveRescaled(const QEvent* event) {
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::ParentChange:
    case QEvent::FontChange:
    case QEvent::Show:
        return true;
    default:
        return false;
    }
}

void set(QBoxLayout* layout, double points) {
    if (const int wanted = int(std::lround(points)); layout && layout->spacing() != wanted)
        layout->setSpacing(wanted);
}

} // namespace corvane::ScaledSpacing
