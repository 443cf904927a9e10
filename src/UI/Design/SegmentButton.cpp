#include "UI/Design/SegmentButton.h"

#include "UI/Design/DisplayOptions.h"
#include "UI/Design/FillRole.h"
#include "UI/Design/FocusRing.h"
#include "UI/Design/Palette.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvane {

namespace {
constexpr double radius = 5;
constexpr double horizontalPadding = 12;
constexpr double verticalPadding = 4;
} // namespace

SegmentButton::SegmentButton(const QString& title, QWidget* parent) : QToolButton(parent) {
    setText(title);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

QColor SegmentButton::fill(const QPalette& palette, bool selected) {
    return selected ? Design::Palette::selectedFill(palette) : palette.color(QPalette::Window);
}

QColor SegmentButton::label(const QPalette& palette, bool selected) {
    return selected ? Design::Palette::selectedText(palette) : palette.color(QPalette::WindowText);
}

QColor SegmentButton::edge(const QPalette& palette) {
    return Design::Palette::controlEdge(palette, DisplayOptions::current() | DisplayOptions::forced());
}

QSize SegmentButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double scale = font().pixelSize() > 0 ? font().pixelSize() / 13.0 : 1.0;
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 2 * horizontalPadding * scale)),
            int(std::ceil(metrics.height() + 2 * verticalPadding * scale))};
}

void SegmentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const bool selected = isChecked();
    const QRectF face = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(face, radius, radius);
    painter.fillPath(shape, fill(colours, selected));
    if (!selected && underMouse() && isEnabled())
        painter.fillPath(shape, FillRole::color(colours));
    painter.setPen(QPen(selected ? fill(colours, true) : edge(colours), 1));
    painter.drawPath(shape);
    painter.setPen(label(colours, selected));
    painter.setFont(font());
    painter.drawText(face, Qt::AlignCenter, text());
    if (hasFocus())
        Design::paintFocusRing(painter, QRectF(rect()), radius + 1, colours, this);
}

} // namespace corvane
