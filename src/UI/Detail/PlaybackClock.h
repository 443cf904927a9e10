#pragma once

#include "UI/Design/NumericTextTransition.h"

#include <QToolButton>

namespace corvane {

// The toolbar's playback clock: a flat button (it toggles elapsed and remaining time) whose text
// is drawn in clock digits as wide as the widest time of the call (at least "00:00"), so the controls beside
// it stand still, and whose changed digits roll.
class PlaybackClock : public QToolButton {
    Q_OBJECT

public:
    using QToolButton::QToolButton;

    // The call's length sets the widest time it will show ("−0:00:00" from an hour on), so a new
    // second repaints the clock without laying the toolbar out again.
    void fitDuration(double seconds);
    // Sets the text, rolling from the one shown.
    void setClockText(const QString& text);
    const NumericTextTransition& roll() const { return roll_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double textWidth() const;
    // Holds the clock at its size hint: a fixed size lets a new text repaint the clock without
    // asking the toolbar to lay itself out again.
    void fit();

    NumericTextTransition roll_{this};
    QString widest_ = QStringLiteral("00:00");
    struct Measured {
        QFont font;
        QString text;
        QString widest;
        double width = 0;
    };
    mutable Measured measured_;
};

} // namespace corvane
