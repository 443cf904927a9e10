#include "UI/Design/TextScale.h"

#include "UI/Design/ControlSize.h"

#include <algorithm>
#include <cmath>

namespace corvane {

QString TextScale::name() const {
    switch (level_) {
    case Level::standard:
        return QStringLiteral("standard");
    case Level::large:
        return QStringLiteral("large");
    case Level::larger:
        return QStringLiteral("larger");
    case Level::largest:
        return QStringLiteral("largest");
    }
    return QStringLiteral("standard");
}

std::optional<TextScale> TextScale::fromRaw(double factor) {
    for (TextScale scale : all) {
        if (scale.factor() == factor)
            return scale;
    }
    return std::nullopt;
}

TextScale TextScale::snapped(double stored, std::optional<TextScale> limit) {
    TextScale winner = standard;
    for (TextScale scale : all) {
        // Strictly nearer only: ties stay with the smaller level, NaN compares false throughout.
        if (std::abs(scale.factor() - stored) < std::abs(winner.factor() - stored))
            winner = scale;
    }
    return limit ? std::min(winner, *limit) : winner;
}

ControlSize TextScale::controlSize(ControlSize base) const {
    constexpr int steps[] = {0, 1, 2, 2};
    const int position = static_cast<int>(base) + steps[static_cast<int>(level_)];
    return static_cast<ControlSize>(std::min(position, static_cast<int>(ControlSize::extraLarge)));
}

} // namespace corvane
