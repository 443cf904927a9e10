#include "Platform/DesktopOpener.h"

namespace corvane {

QString rawValue(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::microphone:
        return QStringLiteral("microphone");
    case SettingsPane::audioCapture:
        return QStringLiteral("audioCapture");
    case SettingsPane::accessibility:
        return QStringLiteral("accessibility");
    case SettingsPane::notifications:
        return QStringLiteral("notifications");
    case SettingsPane::storage:
        return QStringLiteral("storage");
    case SettingsPane::privacy:
        return QStringLiteral("privacy");
    case SettingsPane::loginItems:
        return QStringLiteral("loginItems");
    }
    return {};
}

} // namespace corvane
