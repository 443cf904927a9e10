#include "UI/Design/SymbolRole.h"

#include "UI/Design/DesignFont.h"

namespace corvane {

namespace {
struct Row {
    const char* name;
    double base;
};
// In the order of SymbolRole::Case.
constexpr Row rows[] = {
    {"bullet", 13}, {"noteBullet", 5}, {"lane", 13},        {"compactLane", 9}, {"pillGlyph", 12},
    {"stop", 13},   {"liveGlyph", 20}, {"noticeGlyph", 24}, {"failure", 28},    {"close", 12},
};
static_assert(std::size(rows) == SymbolRole::all.size());

const Row& row(SymbolRole role) {
    return rows[static_cast<int>(role.value())];
}
} // namespace

QString SymbolRole::name() const {
    return QString::fromLatin1(row(*this).name);
}

double SymbolRole::baseSize() const {
    return row(*this).base;
}

double SymbolRole::pointSize(TextScale scale) const {
    return baseSize() * scale.factor();
}

double SymbolRole::pixelSize(TextScale scale) const {
    return pointSize(scale) * Design::fontRatio();
}

QFont SymbolRole::font(TextScale scale, TextWeight weight) const {
    return Design::font(pixelSize(scale), weight);
}

} // namespace corvane
