#include "UI/Design/VerticalScrollArea.h"

#include "UI/Design/AppStyle.h"
#include "UI/Design/FocusRing.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace corvane {

VerticalScrollArea::VerticalScrollArea(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The keys scroll it, so it is a Tab stop: its ring is drawn in this band round the view.
    const int band = int(Design::AppStyle::ringWidth);
    setViewportMargins(band, band, band, band);
}

bool VerticalScrollArea::event(QEvent* event) {
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    if (event->type() == QEvent::Paint && hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QPainter painter(this);
        Design::paintFocusRing(painter, QRectF(rect()), 3, palette(), this);
    }
    return handled;
}

QWidget* VerticalScrollArea::replaceContent(QWidget* widget) {
    QWidget* old = takeWidget();
    if (old)
        old->removeEventFilter(this);
    setWidget(widget);
    if (widget)
        widget->installEventFilter(this);
    fit();
    return old;
}

void VerticalScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fit();
}

bool VerticalScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        fit();
    return QScrollArea::eventFilter(watched, event);
}

void VerticalScrollArea::fit() {
    QWidget* content = widget();
    if (!content || fitting_)
        return;
    fitting_ = true;
    if (QLayout* layout = content->layout())
        layout->activate();
    const QSize least = content->minimumSizeHint().expandedTo(content->minimumSize());
    const auto heightAt = [&](int width) {
        const QLayout* layout = content->layout();
        const int needed = layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                                 : content->sizeHint().height();
        return std::max(needed, least.height());
    };
    const QSize room = maximumViewportSize();
    int width = room.width();
    int height = heightAt(width);
    if (height > room.height()) {
        width -= verticalScrollBar()->sizeHint().width();
        height = heightAt(width);
    }
    content->resize(std::max(width, least.width()), std::max(height, room.height()));
    fitting_ = false;
}

} // namespace corvane
