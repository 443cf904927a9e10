#include "UI/Panels/MotionEffect.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace corvane {

TransitionLook TransitionLook::between(const TransitionLook& a, const TransitionLook& b, double t) {
    const auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return {std::clamp(mix(a.opacity, b.opacity), 0.0, 1.0), a.offset + (b.offset - a.offset) * t,
            std::max(0.0, mix(a.scale, b.scale))};
}

TransitionLook TransitionLook::over(const TransitionLook& other) const {
    return {opacity * other.opacity, offset + other.offset, scale * other.scale};
}

MotionEffect::MotionEffect(QObject* parent) : QGraphicsOpacityEffect(parent) {
    setEnabled(false);
}

MotionEffect* MotionEffect::find(const QWidget* widget) {
    return widget ? qobject_cast<MotionEffect*>(widget->graphicsEffect()) : nullptr;
}

MotionEffect* MotionEffect::of(QWidget* widget) {
    if (!widget)
        return nullptr;
    if (auto* effect = find(widget))
        return effect;
    auto* effect = new MotionEffect(widget);
    widget->setGraphicsEffect(effect); // deletes an effect of another kind
    return effect;
}

TransitionLook MotionEffect::look(Layer layer) const {
    return layers_[int(layer)];
}

void MotionEffect::setLook(Layer layer, const TransitionLook& look) {
    if (layers_[int(layer)] == look)
        return;
    layers_[int(layer)] = look;
    changed();
}

TransitionLook MotionEffect::combined() const {
    return layers_[0].over(layers_[1]).over(layers_[2]);
}

void MotionEffect::setLeaving(const QPixmap& picture, const TransitionLook& look,
                              std::optional<QPointF> topLeft) {
    leaving_ = picture;
    leavingLook_ = look;
    leavingAt_ = topLeft;
    changed();
}

void MotionEffect::setLeavingLook(const TransitionLook& look) {
    if (leavingLook_ == look)
        return;
    leavingLook_ = look;
    changed();
}

void MotionEffect::setAnchor(std::optional<QPointF> anchor) {
    anchor_ = anchor;
    changed();
}

void MotionEffect::changed() {
    const TransitionLook look = combined();
    // At rest the widget paints as it would without an effect, and costs as little.
    const bool active = !look.isIdentity() || !leaving_.isNull();
    setOpacity(look.opacity);
    if (active != isEnabled())
        setEnabled(active);
    updateBoundingRect();
    update();
}

QRectF MotionEffect::placed(const QRectF& rect, const TransitionLook& look) const {
    const QPointF anchor = anchor_.value_or(rect.center());
    const QPointF topLeft = anchor + (rect.topLeft() - anchor) * look.scale;
    return QRectF(topLeft + look.offset, rect.size() * look.scale);
}

QRectF MotionEffect::leavingRect(const QRectF& source) const {
    const QSizeF size = leaving_.deviceIndependentSize();
    if (leavingAt_)
        return QRectF(source.topLeft() + *leavingAt_, size);
    return QRectF(source.center() - QPointF(size.width(), size.height()) / 2, size);
}

QRectF MotionEffect::boundingRectFor(const QRectF& rect) const {
    QRectF area = rect | placed(rect, combined());
    if (!leaving_.isNull())
        area |= placed(leavingRect(rect), leavingLook_);
    return area;
}

void MotionEffect::draw(QPainter* painter) {
    const TransitionLook look = combined();
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    if (!leaving_.isNull() && leavingLook_.opacity > 0) {
        const QRectF picture = leavingRect(source);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setOpacity(painter->opacity() * leavingLook_.opacity);
        painter->drawPixmap(placed(picture, leavingLook_), leaving_, QRectF(QPointF(), leaving_.size()));
        painter->restore();
    }
    if (look.offset.isNull() && look.scale == 1) {
        QGraphicsOpacityEffect::draw(painter);
        return;
    }
    if (look.opacity <= 0)
        return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const QRectF from(QPointF(offset), pixmap.deviceIndependentSize());
    const QPointF anchor = anchor_.value_or(source.center());
    const QPointF topLeft = anchor + (from.topLeft() - anchor) * look.scale;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * look.opacity);
    painter->drawPixmap(QRectF(topLeft + look.offset, from.size() * look.scale), pixmap,
                        QRectF(QPointF(), pixmap.size()));
    painter->restore();
}

} // namespace corvane
