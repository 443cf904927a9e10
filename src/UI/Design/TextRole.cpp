#include "UI/Design/TextRole.h"

#include "UI/Design/DesignFont.h"

namespace corvane {

namespace {
struct Row {
    const char* name;
    double base;
    TextWeight weight;
};
// In the order of TextRole::Case.
constexpr Row rows[] = {
    {"onboardingTitle", 26, TextWeight::bold}, {"readingLede", 17, TextWeight::regular},
    {"readingBody", 15, TextWeight::regular},  {"readingHeader", 15, TextWeight::semibold},
    {"topicHeader", 13, TextWeight::semibold}, {"speakerName", 13, TextWeight::semibold},
    {"panelTitle", 13, TextWeight::bold},      {"body", 13, TextWeight::regular},
    {"meta", 12, TextWeight::regular},         {"secondaryLine", 11, TextWeight::regular},
    {"footnote", 10, TextWeight::regular},
};
static_assert(std::size(rows) == TextRole::all.size());

const Row& row(TextRole role) {
    return rows[static_cast<int>(role.value())];
}
} // namespace

QString TextRole::name() const {
    return QString::fromLatin1(row(*this).name);
}

double TextRole::baseSize() const {
    return row(*this).base;
}

TextWeight TextRole::defaultWeight() const {
    return row(*this).weight;
}

double TextRole::pointSize(TextScale scale) const {
    return baseSize() * scale.factor();
}

double TextRole::lineSpacing(TextScale scale) const {
    if (*this == readingLede)
        return 2 * scale.factor();
    if (*this == readingBody)
        return 3 * scale.factor();
    return 0;
}

double TextRole::pixelSize(TextScale scale) const {
    return pointSize(scale) * Design::fontRatio();
}

QFont TextRole::font(TextScale scale, std::optional<TextWeight> weight) const {
    return Design::font(pixelSize(scale), weight.value_or(defaultWeight()));
}

} // namespace corvane
