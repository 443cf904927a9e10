#include "UI/Design/SymbolImage.h"

#include "UI/Design/Accessibility.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/SymbolRenderer.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvane {

SymbolImage::SymbolImage(Symbol symbol, std::optional<SymbolRole> role, TextWeight weight, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), role_(role), weight_(weight) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Design::hideFromAccessibility(this);
}

void SymbolImage::setSymbol(Symbol symbol) {
    symbol_ = std::move(symbol);
    updateGeometry();
    update();
}

void SymbolImage::setRole(std::optional<SymbolRole> role) {
    role_ = role;
    updateGeometry();
    update();
}

void SymbolImage::setBulletedText(std::optional<TextRole> role) {
    bulletedText_ = role;
    updateGeometry();
}

double SymbolImage::side() const {
    return role_ ? role_->pixelSize(Design::scale(this)) : Design::pixelSize(font());
}

double SymbolImage::centreAboveBaseline() const {
    if (role_ == SymbolRole::noteBullet && bulletedText_) {
        const QFont text = bulletedText_->font(Design::scale(this), bulletedText_->defaultWeight());
        return 0.5 * QFontMetricsF(text).xHeight();
    }
    return side() / 2;
}

QColor SymbolImage::toneColor() const {
    const QWidget* owner = parentWidget() ? parentWidget() : this;
    return Symbol::color(symbol_.tone, palette(), owner->palette().color(owner->foregroundRole()));
}

QSize SymbolImage::sizeHint() const {
    const int pixels = static_cast<int>(std::ceil(side()));
    hinted_ = pixels;
    return QSize(pixels, pixels);
}

bool SymbolImage::event(QEvent* event) {
    if (Design::mayChangeScale(event) && hinted_ >= 0 && hinted_ != static_cast<int>(std::ceil(side())))
        updateGeometry();
    return QWidget::event(event);
}

void SymbolImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Design::paintSymbol(painter, rect(), symbol_.name, toneColor());
}

} // namespace corvane
