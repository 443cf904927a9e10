#pragma once

#include "UI/Design/SingleItemLayout.h"

#include <optional>

namespace corvane {

// Lets its one child grow with the height it is offered, but never beyond the limit.
class BoundedHeight : public SingleItemLayout {
    Q_OBJECT

public:
    explicit BoundedHeight(double limit, QWidget* parent = nullptr);

    double limit() const { return limit_; }
    // A limit that is not finite and positive bounds nothing.
    void setLimit(double limit);
    // The height proposed to the child for an offered height (none: unspecified).
    static double proposedHeight(double limit, std::optional<double> offered);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    int placedHeight(int width, int height) const override;

private:
    // The child's height under the limit, from the height it would take.
    int bounded(int childHeight) const;
    // The child's answer to the proposal: bounded, but never under its minimum.
    int answer(int childHeight) const;

    double limit_ = 0;
};

} // namespace corvane
