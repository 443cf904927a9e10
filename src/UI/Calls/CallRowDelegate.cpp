#include "UI/Calls/CallRowDelegate.h"

#include "UI/Design/DesignContext.h"
#include "UI/Design/TextRole.h"
#include "UI/ViewModels/Calls/CallRowText.h"
#include "UI/ViewModels/Calls/CallsListModel.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace corvane {

namespace {
constexpr double horizontalPadding = 10;
constexpr double verticalPadding = 4;
constexpr double headerHeightFactor = 1.9;

double scaled(double points, TextScale scale) {
    return points * scale.factor();
}
} // namespace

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

CallRowDelegate::SecondLine CallRowDelegate::secondLine(const CallRowText& text, double width,
                                                        TextScale scale) {
    const QFontMetricsF fm(TextRole::secondaryLine.font(scale));
    if (fm.horizontalAdvance(text.fullLine) <= width)
        return SecondLine::full;
    if (fm.horizontalAdvance(text.shortLine) <= width)
        return SecondLine::shortOneLine;
    return SecondLine::shortTwoLines;
}

int CallRowDelegate::height(const CallRowText& text, bool header, double width, TextScale scale) const {
    if (width != cachedWidth_ || scale != cachedScale_) {
        heights_.clear();
        cachedWidth_ = width;
        cachedScale_ = scale;
    }
    const quint64 key = header ? 1
                               : qHashMulti(0, text.fullLine, text.shortLine, text.showsClock,
                                            text.excerpt.has_value(), text.excerpt.value_or(QString()));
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
        h = 2 * scaled(verticalPadding, scale) + m.titleHeight + lines * (m.lineHeight + m.spacing) + 4;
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
    const double width = option.rect.width() > 0 ? option.rect.width() : 280;
    return {int(width), height(text, header, width, scale)};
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
        painter->setPen(palette.color(QPalette::Disabled, QPalette::WindowText));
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

    const bool selected = option.state & QStyle::State_Selected;
    const QColor primary = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor secondary = primary;
    secondary.setAlphaF(0.62);

    const CallRowText text = index.data(CallsListModel::RowTextRole).value<CallRowText>();
    double y = rect.top() + scaled(verticalPadding, scale);

    // Title and status word.
    const QString word = index.data(CallsListModel::StatusWordRole).toString();
    painter->setFont(m.secondary);
    const double wordWidth = word.isEmpty() ? 0 : QFontMetricsF(m.secondary).horizontalAdvance(word) + 8;
    painter->setPen(secondary);
    painter->drawText(QRectF(rect.left(), y, rect.width(), m.titleHeight), Qt::AlignRight | Qt::AlignVCenter,
                      word);
    painter->setFont(m.title);
    painter->setPen(primary);
    const QString title =
        QFontMetricsF(m.title).elidedText(text.title, Qt::ElideRight, rect.width() - wordWidth);
    painter->drawText(QRectF(rect.left(), y, rect.width() - wordWidth, m.titleHeight),
                      Qt::AlignLeft | Qt::AlignVCenter, title);
    y += m.titleHeight + m.spacing;

    // The second line.
    painter->setFont(m.secondary);
    painter->setPen(secondary);
    if (text.showsClock) {
        painter->drawText(QRectF(rect.left(), y, rect.width(), m.lineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(CallsListModel::ClockLineRole).toString());
        y += m.lineHeight + m.spacing;
    } else {
        switch (secondLine(text, rect.width(), scale)) {
        case SecondLine::full:
            painter->drawText(QRectF(rect.left(), y, rect.width(), m.lineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, text.fullLine);
            y += m.lineHeight + m.spacing;
            break;
        case SecondLine::shortOneLine:
            painter->drawText(QRectF(rect.left(), y, rect.width(), m.lineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, text.shortLine);
            y += m.lineHeight + m.spacing;
            break;
        case SecondLine::shortTwoLines:
            painter->drawText(QRectF(rect.left(), y, rect.width(), 2 * m.lineHeight + m.spacing),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text.shortLine);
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
        QTextLayout layout(*text.excerpt, m.secondary);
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

} // namespace corvane
