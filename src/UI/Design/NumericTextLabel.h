#pragma once

#include "UI/Design/NumericTextTransition.h"
#include "UI/Design/WrappingLabel.h"

namespace corvane {

// A line of a clock or counter, which may hold outside text beside it (a device's name): a change
// of its text rolls the characters that changed (NumericTextTransition) while the text fits on one
// line; a wrapped or cut text changes at once.
class NumericTextLabel : public Design::WrappingLabel {
    Q_OBJECT

public:
    using Design::WrappingLabel::WrappingLabel;

    // Sets the text, rolling from the one shown.
    void setRollingText(const QString& text);
    const NumericTextTransition& roll() const { return roll_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NumericTextTransition roll_{this};
};

} // namespace corvane
