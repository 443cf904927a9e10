#include "UI/Design/BoundedHeight.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
// A widget is at most this high.
constexpr double tallest = 16777215;
} // namespace

BoundedHeight::BoundedHeight(double limit, QWidget* parent) : SingleItemLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setLimit(limit);
}

void BoundedHeight::setLimit(double limit) {
    const double next = std::isfinite(limit) && limit > 0 ? std::min(limit, tallest) : tallest;
    if (next == limit_)
        return;
    limit_ = next;
    invalidate();
}

double BoundedHeight::proposedHeight(double limit, std::optional<double> offered) {
    return offered ? std::min(limit, *offered) : limit;
}

int BoundedHeight::bounded(int childHeight) const {
    QLayoutItem* item = first();
    // A child that grows takes all of the proposal; one that does not keeps its own height when
    // that fits.
    const bool grows = item->expandingDirections() & Qt::Vertical;
    const int proposed = static_cast<int>(std::floor(proposedHeight(limit_, std::nullopt)));
    return grows ? std::min(proposed, item->maximumSize().height()) : std::min(childHeight, proposed);
}

int BoundedHeight::answer(int childHeight) const {
    // Else it gives in as far as its minimum lets it (a child that insists on more than the limit
    // gets it).
    return std::max(bounded(childHeight), first()->minimumSize().height());
}

QSize BoundedHeight::sizeHint() const {
    QLayoutItem* item = first();
    if (!item)
        return {0, 0};
    const QSize hint = item->sizeHint();
    return {hint.width(), answer(hint.height())};
}

bool BoundedHeight::hasHeightForWidth() const {
    QLayoutItem* item = first();
    return item && item->hasHeightForWidth();
}

int BoundedHeight::heightForWidth(int width) const {
    QLayoutItem* item = first();
    if (!item)
        return 0;
    // At a given width the child's own height is its answer; its minimum, measured without a
    // width, would overstate what it needs there.
    return bounded(item->heightForWidth(width));
}

QSize BoundedHeight::minimumSize() const {
    QLayoutItem* item = first();
    if (!item)
        return {0, 0};
    // A child laid out by its width has no minimum height without one: its heightForWidth says.
    if (item->hasHeightForWidth())
        return {item->minimumSize().width(), 0};
    return item->minimumSize();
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
