#pragma once

#include "UI/Design/ControlSize.h"

#include <QWidget>

#include <optional>

class QPainter;
class QVariantAnimation;

namespace corvane {

// A circular progress indicator at a control size stepped up by the text scale: a ring filled
// to a fraction, or a turning arc when indeterminate (still under reduce motion).
class ProgressCircle : public QWidget {
    Q_OBJECT

public:
    explicit ProgressCircle(ControlSize base, QWidget* parent = nullptr);

    // none: indeterminate; other values are clamped to 0…1, and a non-finite one is indeterminate.
    void setFraction(std::optional<double> fraction);
    std::optional<double> fraction() const { return fraction_; }
    double diameter() const;
    // The arc turns now (indeterminate, shown, motion not reduced).
    bool isSpinning() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws the indicator into the square centred in area: the ring filled to fraction, or the
    // arc turned by angle degrees when indeterminate. Rows that paint their own marks use it too.
    static void paint(QPainter& painter, const QRectF& area, const QPalette& palette,
                      std::optional<double> fraction, double angle);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateSpin();

    std::optional<double> fraction_;
    double angle_ = 0;
    QVariantAnimation* spin_ = nullptr;
};

} // namespace corvane
