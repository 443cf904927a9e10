#include "UI/Design/RescaledRebuild.h"

#include "UI/Design/DesignContext.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace corvane {

double RescaledRebuild::built() {
    builtFactor_ = Design::scale(view_).factor();
    return builtFactor_;
}

bool RescaledRebuild::rescaled() const {
    return Design::scale(view_).factor() != builtFactor_;
}

void RescaledRebuild::event(QEvent* event) {
    if (event->type() != QEvent::Polish && event->type() != QEvent::FontChange &&
        event->type() != QEvent::Show && event->type() != Design::scaleChange())
        return;
    if (!rescaled() || pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        view_,
        [this] {
            pending_ = false;
            if (rescaled())
                rebuild_();
        },
        Qt::QueuedConnection);
}

} // namespace corvane
