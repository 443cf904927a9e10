#include "UI/Design/ProgressCircle.h"

#include "UI/Design/DesignContext.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/DisplayOptionsSource.h"
#include "UI/Design/HierarchicalStyle.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace corvane {

ProgressCircle::ProgressCircle(ControlSize base, QWidget* parent) : QWidget(parent) {
    Design::scaledControls(this, base);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Stops turning (or turns again) as soon as the desktop's reduce motion changes.
    connect(&DisplayOptionsSource::current(), &DisplayOptionsSource::changed, this,
            &ProgressCircle::updateSpin);
}

void ProgressCircle::setFraction(std::optional<double> fraction) {
    if (fraction && !std::isfinite(*fraction))
        fraction = std::nullopt;
    if (fraction)
        fraction = std::clamp(*fraction, 0.0, 1.0);
    fraction_ = fraction;
    updateSpin();
    update();
}

double ProgressCircle::diameter() const {
    return metrics(Design::controlSize(this)).progressDiameter;
}

bool ProgressCircle::isSpinning() const {
    return spin_ && spin_->state() == QAbstractAnimation::Running;
}

QSize ProgressCircle::sizeHint() const {
    const int side = static_cast<int>(std::ceil(diameter()));
    return {side, side};
}

void ProgressCircle::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateSpin();
}

void ProgressCircle::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateSpin();
}

void ProgressCircle::updateSpin() {
    const DisplayOptions options = DisplayOptions::current() | DisplayOptions::forced();
    const bool spins = !fraction_ && isVisible() && !options.reducesMotion;
    if (!spins) {
        if (spin_)
            spin_->stop();
        return;
    }
    if (!spin_) {
        spin_ = new QVariantAnimation(this);
        spin_->setStartValue(0.0);
        spin_->setEndValue(360.0);
        spin_->setDuration(1000);
        spin_->setLoopCount(-1);
        connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            angle_ = value.toDouble();
            update();
        });
    }
    if (spin_->state() != QAbstractAnimation::Running)
        spin_->start();
}

void ProgressCircle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), palette(), fraction_, angle_);
}

void ProgressCircle::paint(QPainter& painter, const QRectF& area, const QPalette& palette,
                           std::optional<double> fraction, double angle) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(area.width(), area.height());
    const double thickness = std::max(1.5, side / 8);
    const QRectF ring =
        QRectF(area.left() + (area.width() - side) / 2, area.top() + (area.height() - side) / 2, side, side)
            .adjusted(thickness / 2, thickness / 2, -thickness / 2, -thickness / 2);
    QPen track(color(palette, HierarchicalStyle::quaternary), thickness);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    QPen lit(color(palette, HierarchicalStyle::secondary), thickness, Qt::SolidLine, Qt::RoundCap);
    if (fraction)
        lit.setColor(palette.color(QPalette::Highlight));
    painter.setPen(lit);
    if (fraction)
        painter.drawArc(ring, 90 * 16, static_cast<int>(-360 * 16 * *fraction));
    else
        painter.drawArc(ring, static_cast<int>((90 - angle) * 16), -270 * 16 / 3);
    painter.restore();
}

} // namespace corvane
