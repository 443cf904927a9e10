#include "Support/Foundation/Durations.h"

#include "Support/Foundation/L10n.h"
#include "Support/Foundation/OutsideText.h"

#include <QStringList>

#include <cmath>
#include <cstdint>

namespace corvane::Durations {

namespace {
// Far beyond any call; keeps the conversion to an integer defined.
constexpr double longest = 1e15;

struct Unit {
    std::int64_t value;
    const char* singular;
    const char* plural;
};

QString unitText(const Unit& unit) {
    return L10n::text(unit.value == 1 ? unit.singular : unit.plural).arg(unit.value);
}

// The largest non-zero unit and the one after it, zeros left out; all zero shows the last unit.
QString format(std::initializer_list<Unit> units) {
    QStringList parts;
    int shown = 0;
    for (const Unit& unit : units) {
        if (shown == 0 && unit.value == 0)
            continue;
        if (++shown > 2)
            break;
        if (unit.value != 0)
            parts << unitText(unit);
    }
    if (parts.isEmpty())
        return unitText(*std::prev(units.end()));
    return parts.join(QStringLiteral(", "));
}
} // namespace

std::int64_t wholeSeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        return 0;
    return std::int64_t(std::trunc(std::min(seconds, longest)));
}

QString clock(double seconds) {
    const std::int64_t s = wholeSeconds(seconds);
    if (s < 3600)
        return QString::asprintf("%02lld:%02lld", (long long)(s / 60), (long long)(s % 60));
    return QString::asprintf("%lld:%02lld:%02lld", (long long)(s / 3600), (long long)(s / 60 % 60),
                             (long long)(s % 60));
}

QString spoken(std::optional<double> seconds) {
    if (!seconds || !std::isfinite(*seconds))
        return {};
    const std::int64_t s = wholeSeconds(*seconds);
    return format(
        {{s / 3600, "%1 hr", "%1 hr"}, {s / 60 % 60, "%1 min", "%1 min"}, {s % 60, "%1 sec", "%1 sec"}});
}

QString approximate(double seconds) {
    const std::int64_t s = wholeSeconds(seconds);
    if (s < 60)
        return format({{s, "%1 second", "%1 seconds"}});
    return format({{s / 3600, "%1 hour", "%1 hours"}, {s / 60 % 60, "%1 minute", "%1 minutes"}});
}

QString line(std::initializer_list<std::optional<QString>> parts) {
    QStringList present;
    for (const auto& part : parts) {
        if (part && !part->isEmpty())
            present << OutsideText::isolated(*part);
    }
    return present.join(QStringLiteral(" \u00B7 "));
}

} // namespace corvane::Durations
