#include "UI/Design/StyledButton.h"

#include "Support/QA/QAHooks.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/FillRole.h"
#include "UI/Design/FocusRing.h"
#include "UI/Design/Palette.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace corvane {

namespace {
DisplayOptions displayOptions() {
    return DisplayOptions::current() | DisplayOptions::forced();
}
} // namespace

StyledButton::StyledButton(ButtonLook::Style style, const QString& title, QWidget* parent)
    : QAbstractButton(parent), style_(style) {
    setText(title);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(look().takesFocus ? Qt::StrongFocus : Qt::NoFocus);
    setSizePolicy(look().fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, [this] { restyle(false); });
    connect(this, &QAbstractButton::released, this, [this] { restyle(false); });
    fill_ = look().fillShown ? 1 : 0;
}

ButtonLook::State StyledButton::state() const {
    ButtonLook::State state;
    state.style = style_;
    state.hovered = hovered_;
    state.pressed = isDown();
    state.focused = hasFocus();
    state.enabled = isEnabled();
    state.controlSize = Design::controlSize(this);
    state.scale = Design::scale(this);
    state.options = displayOptions();
    state.highlightsRows = QAHooks::highlightsRows();
    state.highlightsButtons = QAHooks::highlightsButtons();
    return state;
}

void StyledButton::setDestructive(bool destructive) {
    destructive_ = destructive;
    update();
}

QFont StyledButton::labelFont() const {
    const ButtonLook current = look();
    if (current.labelRole)
        return current.labelRole->font(Design::scale(this), current.labelWeight);
    return font();
}

QSize StyledButton::sizeHint() const {
    const ButtonLook current = look();
    if (current.side) {
        const int side = static_cast<int>(std::ceil(*current.side));
        return {side + static_cast<int>(current.hitPadding.left() + current.hitPadding.right()),
                side + static_cast<int>(current.hitPadding.top() + current.hitPadding.bottom())};
    }
    const QFontMetricsF metrics(labelFont());
    const double width = metrics.horizontalAdvance(text()) + current.padding.left() + current.padding.right();
    const double height =
        std::max(metrics.height() + current.padding.top() + current.padding.bottom(), current.minimumHeight);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

QRectF StyledButton::faceRect() const {
    return QRectF(rect()).marginsRemoved(look().hitPadding);
}

bool StyledButton::hitButton(const QPoint& position) const {
    const ButtonLook current = look();
    if (current.fillShape == ButtonLook::Shape::circle && current.hitPadding.isNull()) {
        const QRectF face = faceRect();
        const QPointF d = QPointF(position) - face.center();
        return std::hypot(d.x(), d.y()) <= face.width() / 2;
    }
    return rect().contains(position);
}

void StyledButton::restyle(bool animated) {
    const ButtonLook current = look();
    const double target = current.fillShown ? 1 : 0;
    if (fillAnimation_)
        fillAnimation_->stop();
    if (!animated || !current.fillMotion || fill_ == target) {
        fill_ = target;
        update();
        return;
    }
    if (!fillAnimation_) {
        fillAnimation_ = new QVariantAnimation(this);
        connect(fillAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            fill_ = value.toDouble();
            update();
        });
    }
    fillAnimation_->setStartValue(fill_);
    fillAnimation_->setEndValue(target);
    fillAnimation_->setDuration(current.fillMotion->milliseconds());
    fillAnimation_->setEasingCurve(current.fillMotion->toEasing());
    fillAnimation_->start();
}

void StyledButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    restyle(true);
    QAbstractButton::enterEvent(event);
}

void StyledButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    restyle(true);
    QAbstractButton::leaveEvent(event);
}

void StyledButton::focusInEvent(QFocusEvent* event) {
    restyle(false);
    QAbstractButton::focusInEvent(event);
}

void StyledButton::focusOutEvent(QFocusEvent* event) {
    restyle(false);
    QAbstractButton::focusOutEvent(event);
}

void StyledButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        restyle(false);
    QAbstractButton::changeEvent(event);
}

void StyledButton::paintEvent(QPaintEvent*) {
    const ButtonLook current = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(current.opacity);
    const QRectF face = faceRect();
    if (current.pressScale != 1) {
        painter.translate(face.center());
        painter.scale(current.pressScale, current.pressScale);
        painter.translate(-face.center());
    }
    QPainterPath shape;
    switch (current.fillShape) {
    case ButtonLook::Shape::none:
        break;
    case ButtonLook::Shape::rectangle:
        shape.addRect(face);
        break;
    case ButtonLook::Shape::roundedRectangle:
        shape.addRoundedRect(face, current.fillRadius, current.fillRadius);
        break;
    case ButtonLook::Shape::capsule:
        shape.addRoundedRect(face, face.height() / 2, face.height() / 2);
        break;
    case ButtonLook::Shape::circle: {
        const double side = std::min(face.width(), face.height());
        shape.addEllipse(QRectF(face.center().x() - side / 2, face.center().y() - side / 2, side, side));
        break;
    }
    }
    const QPalette& colours = palette();
    if (!shape.isEmpty()) {
        if (current.fillIsTint) {
            painter.fillPath(shape, colours.color(QPalette::Highlight));
            if (current.highlightOpacity > 0)
                painter.fillPath(shape,
                                 QColor(255, 255, 255, static_cast<int>(255 * current.highlightOpacity)));
        } else if (fill_ > 0) {
            painter.save();
            painter.setOpacity(painter.opacity() * fill_);
            painter.fillPath(shape, FillRole::color(colours, displayOptions()));
            painter.restore();
        }
    }
    if (current.brightness < 0 && !shape.isEmpty())
        painter.fillPath(shape, QColor(0, 0, 0, static_cast<int>(255 * -current.brightness)));

    QColor ink = colours.color(QPalette::WindowText);
    if (current.fillIsTint)
        ink = Qt::white;
    else if (destructive_)
        ink = Design::Palette::live(colours);
    else if (current.tintLabel)
        ink = colours.color(QPalette::Link);
    QFont label = labelFont();
    label.setUnderline(current.underlined);
    painter.setFont(label);
    painter.setPen(ink);
    if (!icon().isNull()) {
        const double side = std::min(face.width(), face.height()) * 0.6;
        const QRectF at(face.center().x() - side / 2, face.center().y() - side / 2, side, side);
        icon().paint(&painter, at.toAlignedRect());
    } else {
        const Qt::Alignment align = current.fullWidth ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
        painter.drawText(face.marginsRemoved(current.padding), static_cast<int>(align), text());
    }
    // A row as wide as its panel shows the ring too: it is a Tab stop like any button.
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        if (!shape.isEmpty() && !current.fullWidth)
            Design::paintFocusRing(painter, shape, colours, this);
        else
            Design::paintFocusRing(painter, QRectF(face), 4, colours, this);
    }
}

} // namespace corvane
