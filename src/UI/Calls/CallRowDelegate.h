#pragma once

#include "UI/Design/TextScale.h"
#include "UI/ViewModels/Design/StatusViewModel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

namespace corvane {

struct CallRowText;

// Draws the Calls list's rows: day headers, and calls with their title and status badge (the
// status view's symbol and word, on a capsule when emphasized, nothing for a settled done call),
// the second line that fits the width (full, short, short on two lines, or the running clock) and
// the excerpt with the query's matches in semibold. Heights are measured once per content, width
// and scale. A processing row's spinner turns while it is painted, unless motion is reduced.
class CallRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Which form of the second line a width leaves room for.
    enum class SecondLine { full, shortOneLine, shortTwoLines };

    using QStyledItemDelegate::QStyledItemDelegate;

    explicit CallRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Over the badge, its tooltip (another copy's recording); over a cut-off title, the title; both
    // literally.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    static SecondLine secondLine(const CallRowText& text, double width, TextScale scale);

    // Where the badge's parts go, for a badge whose right edge and vertical centre are given.
    struct BadgeGeometry {
        QRectF capsule; // the whole badge; filled only when emphasized
        QRectF mark;    // empty without a mark
        QRectF word;
        // The same badge with its right edge and centre moved from 0, 0 to these.
        BadgeGeometry placedAt(double right, double centreY) const;
    };
    static BadgeGeometry badgeGeometry(const StatusViewModel::Badge& badge, TextScale scale, double right,
                                       double centreY);
    // The day headers' text and a row's second line and excerpt, on the list or on the selection:
    // as faint as 4.5:1 against what is behind them allows.
    static QColor headerColor(const QPalette& palette);
    static QColor secondaryColor(const QPalette& palette, bool selected);
    // The mark's side: the footnote text's size, or the stepped mini spinner's.
    static double markSide(StatusViewModel::Mark mark, TextScale scale);
    // Rows measured since the cache was last cleared (the bench counts them).
    int measured() const { return measured_; }

private:
    struct Metrics;
    static Metrics metrics(TextScale scale);
    int height(const CallRowText& text, const StatusViewModel::Badge& badge, bool header, double width,
               TextScale scale) const;
    void paintBadge(QPainter* painter, const StatusViewModel::Badge& badge, const BadgeGeometry& geometry,
                    const QStyleOptionViewItem& option, TextScale scale) const;
    void spin();

    mutable QHash<quint64, int> heights_;
    mutable double cachedWidth_ = -1;
    mutable TextScale cachedScale_;
    mutable int measured_ = 0;
    // The spinners painted since the last turn, by the widget they were painted on.
    mutable QList<std::pair<QPointer<QWidget>, QRect>> spinners_;
    mutable QTimer spinTimer_;
    QElapsedTimer spinClock_;
};

} // namespace corvane
