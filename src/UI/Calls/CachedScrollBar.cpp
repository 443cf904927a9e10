#include "UI/Calls/CachedScrollBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace corvane {

namespace {
// The parts whose look does not follow the slider's position, and those drawn anew over them in the
// order the styles draw them (the arrow buttons last).
constexpr QStyle::SubControls stillParts =
    QStyle::SC_ScrollBarGroove | QStyle::SC_ScrollBarFirst | QStyle::SC_ScrollBarLast;
constexpr QStyle::SubControls movingParts =
    QStyle::SC_ScrollBarSlider | QStyle::SC_ScrollBarSubPage | QStyle::SC_ScrollBarAddPage;
constexpr QStyle::SubControls arrowParts = QStyle::SC_ScrollBarSubLine | QStyle::SC_ScrollBarAddLine;
} // namespace

CachedScrollBar::CachedScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

void CachedScrollBar::paintEvent(QPaintEvent* event) {
    QStyle* look = style();
    // Hovered or pressed parts are drawn from state only the plain scroll bar knows.
    if (underMouse() || isSliderDown() || look->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
        still_ = {};
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.activeSubControls = QStyle::SC_None;

    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("%1x%2@%3 %4 %5 %6 %7")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(quintptr(look))
                            .arg(palette().cacheKey())
                            .arg(int(option.state))
                            .arg(int(option.direction));
    if (key != stillKey_ || still_.isNull()) {
        still_ = QPixmap((QSizeF(size()) * ratio).toSize());
        still_.setDevicePixelRatio(ratio);
        still_.fill(Qt::transparent);
        QStyleOptionSlider still = option;
        still.subControls = stillParts;
        QPainter painter(&still_);
        look->drawComplexControl(QStyle::CC_ScrollBar, &still, &painter, this);
        stillKey_ = key;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, still_);
    QStyleOptionSlider moving = option;
    moving.subControls = movingParts;
    look->drawComplexControl(QStyle::CC_ScrollBar, &moving, &painter, this);
    moving.subControls = arrowParts;
    look->drawComplexControl(QStyle::CC_ScrollBar, &moving, &painter, this);
}

} // namespace corvane
