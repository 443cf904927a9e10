#include "Support/Setup/Prerequisite.h"

namespace corvane {

Prerequisite fromWaitingFor(const std::optional<QString>& waitingFor) {
    if (waitingFor == QStringLiteral("model"))
        return Prerequisite::model;
    if (waitingFor == QStringLiteral("summary-account"))
        return Prerequisite::summaryAccount;
    return Prerequisite::engine;
}

} // namespace corvane
