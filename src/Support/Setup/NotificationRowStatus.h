#pragma once

#include <QString>

#include <optional>

namespace corvane {

// The notifications row of the setup window's last page.
enum class NotificationRowStatus {
    checking, // the notification server is being read
    canAsk,   // the user can still be asked (only through the QA override on Linux)
    on,
    off,
};

// "checking", "canAsk", "on", "off", for the log and tools.
QString rawValue(NotificationRowStatus status);

} // namespace corvane
