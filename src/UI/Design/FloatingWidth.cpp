#include "UI/Design/FloatingWidth.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace corvane::Design {

double floatingWidth(double base, TextScale scale, std::optional<double> availableWidth) {
    const double wanted = base * scale.factor();
    return availableWidth ? std::min(*availableWidth - 32, wanted) : wanted;
}

double floatingWidth(double base, TextScale scale) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return floatingWidth(base, scale,
                         screen ? std::optional<double>(screen->availableGeometry().width()) : std::nullopt);
}

} // namespace corvane::Design
