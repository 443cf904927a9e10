#pragma once

#include "UI/Design/TextScale.h"

#include <QHash>
#include <QStyledItemDelegate>

namespace corvane {

struct CallRowText;

// Draws the Calls list's rows: day headers, and calls with their title and status word, the second
// line that fits the width (full, short, short on two lines, or the running clock) and the excerpt
// with the query's matches in semibold. Heights are measured once per content, width and scale.
class CallRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Which form of the second line a width leaves room for.
    enum class SecondLine { full, shortOneLine, shortTwoLines };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static SecondLine secondLine(const CallRowText& text, double width, TextScale scale);
    // Rows measured since the cache was last cleared (the bench counts them).
    int measured() const { return measured_; }

private:
    struct Metrics;
    static Metrics metrics(TextScale scale);
    int height(const CallRowText& text, bool header, double width, TextScale scale) const;

    mutable QHash<quint64, int> heights_;
    mutable double cachedWidth_ = -1;
    mutable TextScale cachedScale_;
    mutable int measured_ = 0;
};

} // namespace corvane
