#include "UI/Design/BoundedHeight.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace corvane {

BoundedHeight::BoundedHeight(double limit, QWidget* parent) : SingleItemLayout(parent), limit_(limit) {
    setContentsMargins(0, 0, 0, 0);
}

double BoundedHeight::proposedHeight(double limit, std::optional<double> offered) {
    return offered ? std::min(limit, *offered) : limit;
}

QSize BoundedHeight::sizeHint() const {
    QLayoutItem* item = first();
    if (!item)
        return {0, 0};
    const QSize hint = item->sizeHint();
    // A child that grows takes the whole proposal; one that does not keeps its own answer.
    const bool grows = item->expandingDirections() & Qt::Vertical;
    const int proposed = static_cast<int>(std::floor(proposedHeight(limit_, std::nullopt)));
    return {hint.width(), grows ? proposed : hint.height()};
}

QSize BoundedHeight::minimumSize() const {
    QLayoutItem* item = first();
    return item ? item->minimumSize() : QSize(0, 0);
}

QSize BoundedHeight::maximumSize() const {
    QLayoutItem* item = first();
    if (!item)
        return {0, 0};
    // A child that insists on more than the limit gets it.
    const int limit = std::max(static_cast<int>(std::floor(limit_)), item->minimumSize().height());
    return {item->maximumSize().width(), std::min(limit, item->maximumSize().height())};
}

int BoundedHeight::placedHeight(int, int height) const {
    return std::min(height, maximumSize().height());
}

Qt::Orientations BoundedHeight::expandingDirections() const {
    QLayoutItem* item = first();
    return item ? item->expandingDirections() : Qt::Orientations();
}

} // namespace corvane
