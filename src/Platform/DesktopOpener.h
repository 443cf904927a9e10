#pragma once

#include <QString>
#include <QUrl>

#include <expected>

namespace corvane {

// The desktop's settings panels the application sends the user to.
enum class SettingsPane {
    microphone,
    audioCapture,
    accessibility,
    notifications,
    storage,
    privacy,
    loginItems
};
QString rawValue(SettingsPane pane);

// Hands things to the desktop: a file or link to its default application, a file to the file
// manager, the user to a settings panel. Callers go through ExternalOpener and SystemSettings,
// which ask first whether this instance may bring another application to the front.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;

    virtual std::expected<void, QString> open(const QUrl& url) = 0;
    // Shows the file selected in a file manager window.
    virtual std::expected<void, QString> reveal(const QString& path) = 0;
    // The nearest panel of the running desktop; an error when it has none.
    virtual std::expected<void, QString> openSettings(SettingsPane pane) = 0;

    // The Linux desktop's opener.
    static DesktopOpener& system();
};

} // namespace corvane
