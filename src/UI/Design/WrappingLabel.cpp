#include "UI/Design/WrappingLabel.h"

#include "Support/Desktop/Pasteboard.h"
#include "Support/Foundation/L10n.h"
#include "UI/Design/PlainText.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace corvane::Design {

namespace {

// The width asked for at most, in average characters: longer text wraps.
constexpr int preferredCharacters = 60;
constexpr double unbounded = 1e7;

} // namespace

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent, qsizetype limit)
    : QLabel(parent), limit_(std::max<qsizetype>(2, limit)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text);
}

WrappingLabel::~WrappingLabel() = default;

void WrappingLabel::sync() const {
    const QString now = text();
    if (now.constData() == source_.constData() && now.size() == source_.size())
        return;
    source_ = now;
    shown_ = laidOutPart(now, limit_);
    for (QChar& c : shown_)
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator)
            c = QChar::LineSeparator;
    layoutWidth_ = natural_ = -1;
    anchor_ = position_ = 0;
}

QString WrappingLabel::shownText() const {
    sync();
    return shown_;
}

void WrappingLabel::setSelectable(bool selectable) {
    selectable_ = selectable;
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    if (!selectable)
        anchor_ = position_ = 0;
    update();
}

QString WrappingLabel::selectedText() const {
    sync();
    const int from = std::min(anchor_, position_), to = std::max(anchor_, position_);
    if (from == to)
        return {};
    // Up to the cut the shown text is the text itself; the "…" of a cut stands for the rest.
    const bool cut = shown_.size() < source_.size();
    if (cut && to >= shown_.size())
        return source_.mid(from);
    return source_.mid(from, to - from);
}

void WrappingLabel::selectAll() {
    sync();
    anchor_ = 0;
    position_ = int(shown_.size());
    update();
}

int WrappingLabel::horizontalMargins() const {
    const QMargins m = contentsMargins();
    return m.left() + m.right() + 2 * margin();
}

int WrappingLabel::verticalMargins() const {
    const QMargins m = contentsMargins();
    return m.top() + m.bottom() + 2 * margin();
}

const QTextLayout& WrappingLabel::laidOut(double width) const {
    sync();
    width = std::max(1.0, width);
    const bool wraps = wordWrap();
    if (layout_ && layoutWidth_ == width && layoutWraps_ == wraps)
        return *layout_;
    layout_ = std::make_unique<QTextLayout>(shown_, font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    option.setTextDirection(layoutDirection());
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);
    double y = 0;
    layout_->beginLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(width);
        line.setLeadingIncluded(true); // spaced as QLabel spaces its lines
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout_->endLayout();
    layoutWidth_ = width;
    layoutWraps_ = wraps;
    height_ = shown_.isEmpty() ? 0 : y;
    return *layout_;
}

double WrappingLabel::naturalWidth() const {
    sync();
    if (natural_ >= 0)
        return natural_;
    const QTextLayout& layout = laidOut(unbounded);
    double widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    natural_ = widest;
    return natural_;
}

int WrappingLabel::heightForWidth(int width) const {
    laidOut(width - horizontalMargins());
    return int(std::ceil(height_)) + verticalMargins();
}

QSize WrappingLabel::sizeHint() const {
    sync();
    if (shown_.isEmpty())
        return {horizontalMargins(), verticalMargins()};
    const double cap =
        wordWrap() ? QFontMetricsF(font()).averageCharWidth() * preferredCharacters : unbounded;
    const int width = int(std::ceil(std::min(naturalWidth(), cap))) + horizontalMargins();
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const {
    sync();
    if (shown_.isEmpty())
        return {horizontalMargins(), verticalMargins()};
    const QFontMetricsF metrics(font());
    // Unwrapped (setWordWrap(false)), the line is as wide as it is: the text is bounded by the cut.
    const double width = wordWrap() ? metrics.averageCharWidth() * 2 : naturalWidth();
    return {int(std::ceil(width)) + horizontalMargins(),
            int(std::ceil(metrics.height())) + verticalMargins()};
}

QRectF WrappingLabel::textArea() const {
    return QRectF(contentsRect()).adjusted(margin(), margin(), -margin(), -margin());
}

QPointF WrappingLabel::origin() const {
    const QRectF area = textArea();
    QPointF at = area.topLeft();
    if (alignment() & Qt::AlignVCenter)
        at.ry() += std::max(0.0, (area.height() - height_) / 2);
    else if (alignment() & Qt::AlignBottom)
        at.ry() += std::max(0.0, area.height() - height_);
    return at;
}

void WrappingLabel::paintEvent(QPaintEvent*) {
    sync();
    if (shown_.isEmpty())
        return;
    const QTextLayout& layout = laidOut(textArea().width());
    QList<QTextLayout::FormatRange> selections;
    if (anchor_ != position_) {
        QTextLayout::FormatRange selected;
        selected.start = std::min(anchor_, position_);
        selected.length = std::abs(position_ - anchor_);
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        selected.format.setBackground(palette().brush(group, QPalette::Highlight));
        selected.format.setForeground(palette().brush(group, QPalette::HighlightedText));
        selections.append(selected);
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, origin(), selections);
}

int WrappingLabel::positionAt(const QPointF& point) const {
    const QTextLayout& layout = laidOut(textArea().width());
    const QPointF at = point - origin();
    if (layout.lineCount() == 0)
        return 0;
    if (at.y() < 0)
        return 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (at.y() < line.y() + line.height())
            return line.xToCursor(at.x());
    }
    return int(shown_.size());
}

void WrappingLabel::mousePressEvent(QMouseEvent* event) {
    if (!selectable_ || event->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(event);
    position_ = positionAt(event->position());
    if (!(event->modifiers() & Qt::ShiftModifier))
        anchor_ = position_;
    selecting_ = true;
    update();
}

void WrappingLabel::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_)
        return QLabel::mouseMoveEvent(event);
    position_ = positionAt(event->position());
    update();
}

void WrappingLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (!selecting_)
        return QLabel::mouseReleaseEvent(event);
    selecting_ = false;
}

void WrappingLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!selectable_ || event->button() != Qt::LeftButton)
        return QLabel::mouseDoubleClickEvent(event);
    const int at = positionAt(event->position());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, shown_);
    words.setPosition(at);
    const qsizetype start = words.isAtBoundary() && words.boundaryReasons() & QTextBoundaryFinder::StartOfItem
                                ? at
                                : words.toPreviousBoundary();
    words.setPosition(at);
    const qsizetype end = words.toNextBoundary();
    anchor_ = int(std::max<qsizetype>(0, start));
    position_ = int(end < 0 ? shown_.size() : end);
    update();
}

void WrappingLabel::keyPressEvent(QKeyEvent* event) {
    if (selectable_ && event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (selectable_ && event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QLabel::keyPressEvent(event);
}

void WrappingLabel::contextMenuEvent(QContextMenuEvent* event) {
    if (!selectable_)
        return QLabel::contextMenuEvent(event);
    QMenu menu(this);
    QAction* copying = menu.addAction(L10n::text("Copy"), this, [this] { copy(); });
    copying->setEnabled(anchor_ != position_);
    menu.addAction(L10n::text("Select All"), this, [this] { selectAll(); });
    menu.exec(event->globalPos());
}

void WrappingLabel::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    update();
}

void WrappingLabel::copy() const {
    const QString selected = selectedText();
    if (!selected.isEmpty())
        Pasteboard::copy(selected, QStringLiteral("the selected text"));
}

void WrappingLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange ||
        event->type() == QEvent::StyleChange) {
        layoutWidth_ = natural_ = -1;
        updateGeometry();
    }
}

} // namespace corvane::Design
