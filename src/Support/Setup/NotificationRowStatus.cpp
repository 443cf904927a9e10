#include "Support/Setup/NotificationRowStatus.h"

namespace corvane {

QString rawValue(NotificationRowStatus status) {
    switch (status) {
    case NotificationRowStatus::checking:
        return QStringLiteral("checking");
    case NotificationRowStatus::canAsk:
        return QStringLiteral("canAsk");
    case NotificationRowStatus::on:
        return QStringLiteral("on");
    case NotificationRowStatus::off:
        return QStringLiteral("off");
    }
    return QStringLiteral("checking");
}

} // namespace corvane
