#include "UI/Design/ElidedLabel.h"

#include "Support/Foundation/OutsideText.h"
#include "UI/Design/PlainText.h"

#include <QEvent>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace corvane::Design {

namespace {

// More than the widest screen holds on one line.
constexpr qsizetype lineLimit = 2000;
// The width asked for at most, in average characters: a long title takes what is left.
constexpr int preferredCharacters = 60;

} // namespace

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    if (text == full_ && !text.isEmpty())
        return;
    full_ = text;
    line_ = longestLine();
    setAccessibleName(full_);
    updateGeometry();
    elide();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode) {
    if (mode == mode_)
        return;
    mode_ = mode;
    line_ = longestLine();
    elide();
}

QString ElidedLabel::longestLine() const {
    if (mode_ != Qt::ElideMiddle || full_.size() <= lineLimit)
        return oneLine(OutsideText::shortened(full_, lineLimit));
    // Both ends, for a cut in the middle.
    qsizetype tail = full_.size() - lineLimit / 2;
    if (full_.at(tail).isLowSurrogate())
        ++tail;
    return oneLine(OutsideText::shortened(full_, lineLimit / 2) + full_.mid(tail));
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double natural = metrics.horizontalAdvance(line_);
    const double cap = metrics.averageCharWidth() * preferredCharacters;
    const QMargins m = contentsMargins();
    return {int(std::ceil(std::min(natural, cap))) + m.left() + m.right() + 2 * margin(),
            int(std::ceil(metrics.height())) + m.top() + m.bottom() + 2 * margin()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    const QMargins m = contentsMargins();
    return {int(std::ceil(metrics.horizontalAdvance(QChar(0x2026)))) + m.left() + m.right() + 2 * margin(),
            sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void ElidedLabel::elide() {
    const int room = std::max(1, contentsRect().width() - 2 * margin());
    QString shown = fontMetrics().elidedText(line_, mode_, room);
    // A cut text that happened to fit still says that it goes on.
    if (mode_ == Qt::ElideRight && shown == line_ && line_.size() < full_.size() &&
        !shown.endsWith(QChar(0x2026)))
        shown += QChar(0x2026);
    if (shown == text())
        return;
    setText(shown);
    // What the line cannot show is in its help.
    setToolTip(shown == full_ ? QString() : plainToolTip(full_));
}

} // namespace corvane::Design
