#pragma once

#include <QWidget>

namespace corvane {

// A 2-px bar along a notice card's bottom that shrinks toward the leading edge as the notice's
// time runs out. Hidden from accessibility.
class DrainLine : public QWidget {
    Q_OBJECT

public:
    explicit DrainLine(bool insideHairline, QWidget* parent = nullptr);

    // The fraction shown: whole-second steps under reduce motion when the duration is known.
    static double shownFraction(double remaining, double duration, bool reduceMotion);
    // How far the bar sits above the card's bottom edge.
    static double bottomInset(bool insideHairline, bool increasesContrast);

    void set(double remaining, double duration);
    double fraction() const { return target_; }
    double barWidth() const { return width() * drawn_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool insideHairline_;
    double target_ = 1;
    double drawn_ = 1;
};

} // namespace corvane
