#include "UI/Calls/CallRowDelegate.h"

#include "Support/Foundation/OutsideText.h"
#include "UI/Design/AttentionSymbol.h"
#include "UI/Design/Contrast.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/FillRole.h"
#include "UI/Design/FocusRing.h"
#include "UI/Design/Palette.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ProgressCircle.h"
#include "UI/Design/Symbol.h"
#include "UI/Design/SymbolRenderer.h"
#include "UI/Design/TextRole.h"
#include "UI/ViewModels/Calls/CallRowText.h"
#include "UI/ViewModels/Calls/CallsListModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

namespace corvane {

namespace {
constexpr double horizontalPadding = 10;
constexpr double verticalPadding = 4;
constexpr double headerHeightFactor = 1.9;

double scaled(double points, TextScale scale) {
    return points * scale.factor();
}

// The status view's own measures: spacing 4 between mark and word; an emphasized badge is
// padded 10 by 3 on its capsule.
constexpr double badgeSpacing = 4;
constexpr double capsuleHorizontal = 10;
constexpr double capsuleVertical = 3;
// Between the title and the badge.
constexpr double titleGap = 8;
// A turn of the spinner, as the spinning indicator takes it.
constexpr double spinMilliseconds = 1000;
constexpr int spinFrameMilliseconds = 33;

QFont badgeFont(const StatusViewModel::Badge& badge, TextScale scale) {
    return TextRole::footnote.font(scale, badge.emphasized ? TextWeight::medium : TextWeight::regular);
}

StatusViewModel::Badge badgeOf(const QModelIndex& index) {
    return index.data(CallsListModel::StatusBadgeRole).value<StatusViewModel::Badge>();
}

bool reducesMotion() {
    return (DisplayOptions::current() | DisplayOptions::forced()).reducesMotion;
}
} // namespace

CallRowDelegate::CallRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    spinTimer_.setInterval(spinFrameMilliseconds);
    connect(&spinTimer_, &QTimer::timeout, this, &CallRowDelegate::spin);
    spinClock_.start();
}

double CallRowDelegate::markSide(StatusViewModel::Mark mark, TextScale scale) {
    switch (mark) {
    case StatusViewModel::Mark::none:
        return 0;
    case StatusViewModel::Mark::spinner:
        return corvane::metrics(scale.controlSize(ControlSize::mini)).progressDiameter;
    default:
        // No symbol role of its own: the size of the badge's footnote text.
        return Design::pixelSize(TextRole::footnote.font(scale));
    }
}

CallRowDelegate::BadgeGeometry CallRowDelegate::badgeGeometry(const StatusViewModel::Badge& badge,
                                                              TextScale scale, double right, double centreY) {
    BadgeGeometry geometry;
    if (!badge.shown)
        return geometry;
    const QFontMetricsF fm(badgeFont(badge, scale));
    const double side = markSide(badge.mark, scale);
    const double wordWidth = fm.horizontalAdvance(badge.word);
    const double contentWidth = side > 0 ? side + badgeSpacing + wordWidth : wordWidth;
    const double contentHeight = std::max(side, fm.height());
    const double padX = badge.emphasized ? capsuleHorizontal : 0;
    const double padY = badge.emphasized ? capsuleVertical : 0;
    geometry.capsule = QRectF(right - contentWidth - 2 * padX, centreY - contentHeight / 2 - padY,
                              contentWidth + 2 * padX, contentHeight + 2 * padY);
    const double left = geometry.capsule.left() + padX;
    if (side > 0)
        geometry.mark = QRectF(left, centreY - side / 2, side, side);
    geometry.word = QRectF(right - padX - wordWidth, centreY - fm.height() / 2, wordWidth, fm.height());
    return geometry;
}

CallRowDelegate::BadgeGeometry CallRowDelegate::BadgeGeometry::placedAt(double right, double centreY) const {
    const auto moved = [&](const QRectF& r) { return r.isNull() ? r : r.translated(right, centreY); };
    return {moved(capsule), moved(mark), moved(word)};
}

void CallRowDelegate::paintBadge(QPainter* painter, const StatusViewModel::Badge& badge,
                                 const BadgeGeometry& geometry, const QStyleOptionViewItem& option,
                                 TextScale scale) const {
    if (!badge.shown)
        return;
    QPalette palette = option.palette;
    if (option.state & QStyle::State_Selected) {
        // On the selection the badge takes the selection's text colour for everything it draws.
        for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            palette.setColor(role, option.palette.color(QPalette::HighlightedText));
    }
    const QColor primary = palette.color(QPalette::Text);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (badge.emphasized) {
        QPainterPath capsule;
        const double radius = geometry.capsule.height() / 2;
        capsule.addRoundedRect(geometry.capsule, radius, radius);
        painter->fillPath(capsule,
                          FillRole::color(palette, DisplayOptions::current() | DisplayOptions::forced()));
    }
    if (const auto symbol = StatusViewModel::symbolOf(badge.mark)) {
        Design::paintSymbol(
            *painter, geometry.mark, QString::fromLatin1(symbol->name),
            Symbol::color(symbol->live ? Symbol::Tone::live : Symbol::Tone::inherited, palette, primary));
    }
    if (badge.mark == StatusViewModel::Mark::attention) {
        Design::paintAttentionMark(*painter, geometry.mark, AttentionSymbol::markColor(palette),
                                   AttentionSymbol::triangleColor(palette));
    } else if (badge.mark == StatusViewModel::Mark::spinner) {
        const bool still = reducesMotion();
        const double angle =
            still ? 0 : std::fmod(double(spinClock_.elapsed()), spinMilliseconds) / spinMilliseconds * 360;
        ProgressCircle::paint(*painter, geometry.mark, palette, std::nullopt, angle);
        if (!still && option.widget) {
            spinners_.append(
                {const_cast<QWidget*>(option.widget), geometry.mark.toAlignedRect().adjusted(-1, -1, 1, 1)});
            if (!spinTimer_.isActive())
                spinTimer_.start();
        }
    }
    painter->setFont(badgeFont(badge, scale));
    painter->setPen(primary);
    painter->drawText(geometry.word, Qt::AlignLeft | Qt::AlignVCenter, badge.word);
    painter->restore();
}

void CallRowDelegate::spin() {
    // Only the spinners painted since the last frame turn on; none painted, the timer stops.
    const auto painted = std::exchange(spinners_, {});
    if (painted.isEmpty() || reducesMotion()) {
        spinTimer_.stop();
        return;
    }
    for (const auto& [widget, rect] : painted) {
        if (!widget)
            continue;
        // Rows paint on the view's viewport, in its coordinates.
        if (auto* view = qobject_cast<QAbstractItemView*>(widget.data()))
            view->viewport()->update(rect);
        else
            widget->update(rect);
    }
}

struct CallRowDelegate::Metrics {
    QFont title, secondary, secondaryBold, header;
    double titleHeight = 0, lineHeight = 0, headerHeight = 0, spacing = 0;
};

CallRowDelegate::Metrics CallRowDelegate::metrics(TextScale scale) {
    Metrics m;
    m.title = TextRole::body.font(scale, TextWeight::medium);
    m.secondary = TextRole::secondaryLine.font(scale);
    m.secondaryBold = TextRole::secondaryLine.font(scale, TextWeight::semibold);
    m.header = TextRole::meta.font(scale, TextWeight::semibold);
    m.titleHeight = QFontMetricsF(m.title).height();
    m.lineHeight = QFontMetricsF(m.secondary).height();
    m.headerHeight = QFontMetricsF(m.header).height() * headerHeightFactor;
    m.spacing = scaled(2, scale);
    return m;
}

QColor CallRowDelegate::headerColor(const QPalette& palette) {
    return Design::Palette::text(palette, HierarchicalStyle::secondary, QPalette::Base);
}

QColor CallRowDelegate::secondaryColor(const QPalette& palette, bool selected) {
    if (!selected)
        return Design::Palette::text(palette, HierarchicalStyle::secondary, QPalette::Base);
    // On the selection: its text colour, as faint as it may be over the selection's fill.
    QColor faint = palette.color(QPalette::HighlightedText);
    faint.setAlphaF(0.62f);
    return Design::readable(faint, palette.color(QPalette::Highlight));
}

CallRowDelegate::SecondLine CallRowDelegate::secondLine(const CallRowText& text, double width,
                                                        TextScale scale) {
    const QFontMetricsF fm(TextRole::secondaryLine.font(scale));
    if (fm.horizontalAdvance(text.fullLine) <= width)
        return SecondLine::full;
    if (fm.horizontalAdvance(text.shortLine) <= width)
        return SecondLine::shortOneLine;
    return SecondLine::shortTwoLines;
}

int CallRowDelegate::height(const CallRowText& text, const StatusViewModel::Badge& badge, bool header,
                            double width, TextScale scale) const {
    if (width != cachedWidth_ || scale != cachedScale_) {
        heights_.clear();
        cachedWidth_ = width;
        cachedScale_ = scale;
    }
    const quint64 key =
        header ? 1
               : qHashMulti(0, text.fullLine, text.shortLine, text.showsClock, text.excerpt.has_value(),
                            text.excerpt.value_or(QString()), badge.shown && badge.emphasized);
    if (const auto found = heights_.constFind(key); found != heights_.constEnd())
        return *found;
    ++measured_;
    const Metrics m = metrics(scale);
    double h = 0;
    if (header) {
        h = m.headerHeight;
    } else {
        const double inner = width - 2 * horizontalPadding;
        int lines = 1;
        if (!text.showsClock && secondLine(text, inner, scale) == SecondLine::shortTwoLines)
            lines = 2;
        if (text.excerpt && !text.excerpt->isEmpty())
            lines += QFontMetricsF(m.secondary).horizontalAdvance(*text.excerpt) > inner ? 2 : 1;
        // An emphasized badge's capsule may stand taller than the title beside it.
        const double titleLine = std::max(m.titleHeight, badgeGeometry(badge, scale, 0, 0).capsule.height());
        h = 2 * scaled(verticalPadding, scale) + titleLine + lines * (m.lineHeight + m.spacing) + 4;
    }
    const int result = int(std::ceil(h));
    heights_.insert(key, result);
    return result;
}

QSize CallRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const TextScale scale = Design::scale(option.widget);
    const bool header = index.data(CallsListModel::KindRole).value<CallsListModel::RowKind>() ==
                        CallsListModel::RowKind::header;
    const CallRowText text =
        header ? CallRowText{} : index.data(CallsListModel::RowTextRole).value<CallRowText>();
    const StatusViewModel::Badge badge = header ? StatusViewModel::Badge{} : badgeOf(index);
    const double width = option.rect.width() > 0 ? option.rect.width() : 280;
    return {int(width), height(text, badge, header, width, scale)};
}

void CallRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const TextScale scale = Design::scale(option.widget);
    const Metrics m = metrics(scale);
    const QPalette& palette = option.palette;
    const QRectF rect = QRectF(option.rect).adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    painter->save();

    if (index.data(CallsListModel::KindRole).value<CallsListModel::RowKind>() ==
        CallsListModel::RowKind::header) {
        painter->setFont(m.header);
        painter->setPen(headerColor(palette));
        const QRectF textRect = rect.adjusted(0, 0, 0, -scaled(2, scale));
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignBottom, index.data(Qt::DisplayRole).toString());
        const QString count = index.data(CallsListModel::HeaderCountRole).toString();
        if (!count.isEmpty())
            painter->drawText(textRect, Qt::AlignRight | Qt::AlignBottom, count);
        painter->restore();
        return;
    }

    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);
    // The row the keyboard is on: the selection alone does not say the list has the focus.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange))
        Design::paintFocusRing(*painter, QRectF(option.rect), 4, palette, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QColor primary = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor secondary = secondaryColor(palette, selected);

    const CallRowText text = index.data(CallsListModel::RowTextRole).value<CallRowText>();
    double y = rect.top() + scaled(verticalPadding, scale);

    // Title and status badge.
    const StatusViewModel::Badge badge = badgeOf(index);
    const BadgeGeometry atOrigin = badgeGeometry(badge, scale, 0, 0);
    const double titleLine = std::max(m.titleHeight, atOrigin.capsule.height());
    const BadgeGeometry placed = atOrigin.placedAt(rect.right(), y + titleLine / 2);
    paintBadge(painter, badge, placed, option, scale);
    const double badgeWidth = badge.shown ? placed.capsule.width() + titleGap : 0;
    painter->setFont(m.title);
    painter->setPen(primary);
    const QString title = QFontMetricsF(m.title).elidedText(
        Design::oneLine(OutsideText::shortened(text.title, 1000)), Qt::ElideRight, rect.width() - badgeWidth);
    painter->drawText(QRectF(rect.left(), y, rect.width() - badgeWidth, titleLine),
                      Qt::AlignLeft | Qt::AlignVCenter, title);
    y += titleLine + m.spacing;

    // The second line.
    painter->setFont(m.secondary);
    painter->setPen(secondary);
    if (text.showsClock) {
        painter->drawText(QRectF(rect.left(), y, rect.width(), m.lineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          Design::oneLine(index.data(CallsListModel::ClockLineRole).toString()));
        y += m.lineHeight + m.spacing;
    } else {
        switch (secondLine(text, rect.width(), scale)) {
        case SecondLine::full:
            painter->drawText(QRectF(rect.left(), y, rect.width(), m.lineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, Design::oneLine(text.fullLine));
            y += m.lineHeight + m.spacing;
            break;
        case SecondLine::shortOneLine:
            painter->drawText(QRectF(rect.left(), y, rect.width(), m.lineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, Design::oneLine(text.shortLine));
            y += m.lineHeight + m.spacing;
            break;
        case SecondLine::shortTwoLines:
            painter->drawText(QRectF(rect.left(), y, rect.width(), 2 * m.lineHeight + m.spacing),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                              Design::oneLine(text.shortLine));
            y += 2 * (m.lineHeight + m.spacing);
            break;
        }
    }

    // The excerpt, at most two lines, with the query's matches marked.
    if (text.excerpt && !text.excerpt->isEmpty()) {
        const QString query = index.data(CallsListModel::QueryRole).toString();
        QList<QTextLayout::FormatRange> formats;
        for (const TextRange& range : CallRowText::highlights(*text.excerpt, query)) {
            QTextLayout::FormatRange format;
            format.start = int(range.start);
            format.length = int(range.length);
            format.format.setFont(m.secondaryBold);
            format.format.setForeground(primary);
            formats.append(format);
        }
        // Bold matches are wider than the font the cut measures with: a little room for them.
        QTextLayout layout(
            Design::inTwoLines(Design::oneLine(*text.excerpt), m.secondary, rect.width() * 0.96),
            m.secondary);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(textOption);
        layout.setFormats(formats);
        layout.beginLayout();
        double lineY = 0;
        for (int n = 0; n < 2; ++n) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(rect.width());
            line.setPosition(QPointF(0, lineY));
            lineY += line.height();
        }
        layout.endLayout();
        painter->setPen(secondary);
        painter->setClipRect(QRectF(rect.left(), y, rect.width(), lineY + 1));
        layout.draw(painter, QPointF(rect.left(), y));
    }
    painter->restore();
}

bool CallRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!event || event->type() != QEvent::ToolTip || !view ||
        index.data(CallsListModel::KindRole).value<CallsListModel::RowKind>() !=
            CallsListModel::RowKind::call)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const TextScale scale = Design::scale(option.widget);
    const Metrics m = metrics(scale);
    const QRectF rect = QRectF(option.rect).adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    const StatusViewModel::Badge badge = badgeOf(index);
    const double titleLine = std::max(m.titleHeight, badgeGeometry(badge, scale, 0, 0).capsule.height());
    const double top = rect.top() + scaled(verticalPadding, scale);
    const BadgeGeometry placed = badgeGeometry(badge, scale, rect.right(), top + titleLine / 2);
    QString tip;
    if (badge.shown && placed.capsule.contains(event->pos())) {
        tip = badge.tooltip;
    } else if (event->pos().y() < top + titleLine) {
        // The full title, where the row had to cut it.
        const CallRowText text = index.data(CallsListModel::RowTextRole).value<CallRowText>();
        const double room = rect.width() - (badge.shown ? placed.capsule.width() + titleGap : 0);
        if (QFontMetricsF(m.title).horizontalAdvance(OutsideText::shortened(text.title, 1000)) > room)
            tip = text.title;
    }
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The title and the stage are the call's own: shown as they stand, never as markup.
    QToolTip::showText(event->globalPos(), Design::plainToolTip(tip), view, option.rect);
    return true;
}

} // namespace corvane
