#pragma once

#include "Platform/DesktopOpener.h"

#include <QStringList>

#include <optional>

namespace corvane {

// Opens through the desktop's own tools: "gio open" or "xdg-open" for files and links, the file
// manager's org.freedesktop.FileManager1 service for revealing (the folder when it fails), and the
// settings program of GNOME or KDE for panels.
class XdgDesktopOpener final : public DesktopOpener {
public:
    std::expected<void, QString> open(const QUrl& url) override;
    std::expected<void, QString> reveal(const QString& path) override;
    std::expected<void, QString> openSettings(SettingsPane pane) override;

    // The settings program and its arguments for the pane on the desktop named as in
    // XDG_CURRENT_DESKTOP; none when that desktop has no such panel.
    static std::optional<QStringList> settingsCommand(SettingsPane pane, const QString& currentDesktop);
};

} // namespace corvane
