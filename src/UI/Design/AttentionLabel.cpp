#include "UI/Design/AttentionLabel.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/AttentionSymbol.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/HierarchicalStyle.h"
#include "UI/Design/SymbolRenderer.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {
constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
}

AttentionLabel::AttentionLabel(const char* title, QWidget* parent)
    : QWidget(parent), text_(L10n::text(title)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    Design::setAccessible(this, QAccessible::StaticText, text_);
}

double AttentionLabel::markSide() const {
    return Design::pixelSize(font());
}

double AttentionLabel::gap() const {
    return std::round(markSide() * 0.4);
}

QRectF AttentionLabel::textBounds(double width) const {
    const double left = markSide() + gap();
    const QRectF available(left, 0, std::max(1.0, width - left), 1e6);
    return QFontMetricsF(font()).boundingRect(available, textFlags, text_);
}

QSize AttentionLabel::sizeHint() const {
    const QRectF line = QFontMetricsF(font()).boundingRect(QRectF(0, 0, 1e6, 1e6), textFlags, text_);
    return QSize(static_cast<int>(std::ceil(markSide() + gap() + line.width())),
                 static_cast<int>(std::ceil(std::max(line.height(), markSide()))));
}

QSize AttentionLabel::minimumSizeHint() const {
    // One line: the layout asks heightForWidth for the width it gives.
    const int side = static_cast<int>(std::ceil(markSide()));
    return QSize(side * 4, static_cast<int>(std::ceil(std::max(QFontMetricsF(font()).height(), markSide()))));
}

int AttentionLabel::heightForWidth(int width) const {
    return static_cast<int>(std::ceil(std::max(textBounds(width).height(), markSide())));
}

void AttentionLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetricsF metrics(font());
    const double side = markSide();
    // The mark sits on the first line, centred on it.
    const double top = std::max(0.0, (metrics.height() - side) / 2);
    Design::paintAttentionMark(painter, QRectF(0, top, side, side), AttentionSymbol::markColor(palette()),
                               AttentionSymbol::triangleColor(palette()));
    painter.setPen(color(palette(), HierarchicalStyle::primary));
    painter.setFont(font());
    const double left = side + gap();
    painter.drawText(QRectF(left, 0, std::max(1.0, width() - left), height()), textFlags, text_);
}

void AttentionLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace corvane
