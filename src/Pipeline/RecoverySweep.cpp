#include "Pipeline/RecoverySweep.h"

#include "Support/Foundation/L10n.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace corvane {

void RecoverySweep::record(const RecoveryEvent& event) {
    if (event.kind == RecoveryEvent::Kind::recovered && event.id)
        recovered.append(event);
}

std::optional<RecoverySweep::Notice> RecoverySweep::notice() const {
    if (recovered.isEmpty())
        return std::nullopt;
    double total = 0;
    bool waiting = true;
    QStringList ids;
    for (const auto& event : recovered) {
        total += event.durationSeconds.value_or(0);
        waiting = waiting && event.waitingFor.has_value();
        ids.append(*event.id);
    }
    const QString spoken = roundedDuration(total);
    Notice result;
    if (recovered.size() == 1) {
        const auto& only = recovered.front();
        result.callID = only.id;
        if (only.source) {
            result.text =
                L10n::filled(waiting ? "About %@ were saved from the %@ call. Waiting for setup."
                                     : "About %@ were saved from the %@ call. Writing the notes now.",
                             {spoken, *only.source});
        } else {
            result.text = L10n::filled(waiting ? "About %@ were saved from your call. Waiting for setup."
                                               : "About %@ were saved from your call. Writing the notes now.",
                                       {spoken});
        }
    } else {
        result.text = L10n::filled(waiting ? "About %@ were saved from %d calls. Waiting for setup."
                                           : "About %@ were saved from %d calls. Writing the notes now.",
                                   {spoken})
                          .replace(QLatin1String("%d"), QString::number(recovered.size()));
    }
    ids.sort();
    result.eventID = QStringLiteral("recovered|") + ids.join(QLatin1Char(','));
    return result;
}

QString RecoverySweep::roundedDuration(double seconds) {
    // Beyond this the count would not fit an integer; no recording comes near it.
    constexpr double largest = 1e15;
    if (!std::isfinite(seconds) || seconds < 0)
        return L10n::count("%lld seconds", 2);
    if (seconds < 10)
        return L10n::count("%lld seconds", std::max<long long>(std::llround(seconds), 2));
    if (seconds < 90)
        return L10n::count("%lld seconds", std::llround(seconds / 10) * 10);
    if (seconds < 7200)
        return L10n::count("%lld minutes", std::llround(seconds / 60));
    return L10n::count("%lld hours", std::llround(std::min(seconds, largest) / 3600));
}

} // namespace corvane
