#include "UI/Design/AttentionSymbol.h"

#include "UI/Design/Accessibility.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/HierarchicalStyle.h"
#include "UI/Design/Palette.h"
#include "UI/Design/SymbolRenderer.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace corvane {

AttentionSymbol::AttentionSymbol(std::optional<SymbolRole> role, TextWeight weight, QWidget* parent)
    : QWidget(parent), role_(role), weight_(weight) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Design::hideFromAccessibility(this);
}

double AttentionSymbol::side() const {
    return role_ ? role_->pixelSize(Design::scale(this)) : Design::pixelSize(font());
}

QColor AttentionSymbol::markColor(const QPalette& palette) {
    return color(palette, HierarchicalStyle::primary);
}

QColor AttentionSymbol::triangleColor(const QPalette& palette) {
    return Design::Palette::attentionMark(palette);
}

QSize AttentionSymbol::sizeHint() const {
    const int pixels = static_cast<int>(std::ceil(side()));
    hinted_ = pixels;
    return QSize(pixels, pixels);
}

bool AttentionSymbol::event(QEvent* event) {
    if (Design::mayChangeScale(event) && hinted_ >= 0 && hinted_ != static_cast<int>(std::ceil(side())))
        updateGeometry();
    return QWidget::event(event);
}

void AttentionSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Design::paintAttentionMark(painter, rect(), markColor(palette()), triangleColor(palette()));
}

} // namespace corvane
