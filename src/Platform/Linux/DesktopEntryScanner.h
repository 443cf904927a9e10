#pragma once

#include "Platform/DesktopApps.h"

#include <QStringList>

#include <optional>

namespace corvane {

// Reads the .desktop files of the XDG application folders.
class DesktopEntryScanner final : public DesktopApps {
public:
    // Folders in precedence order; an id found in an earlier folder hides the later ones.
    explicit DesktopEntryScanner(QStringList directories = defaultDirectories());

    QList<DesktopApp> installed() override;

    // $XDG_DATA_HOME, $XDG_DATA_DIRS, the Flatpak exports and Snap's folder, each with
    // "/applications" where the standard wants it.
    static QStringList defaultDirectories();

    // One entry; absent when it is not a launchable application for the user.
    static std::optional<DesktopApp> parse(const QByteArray& contents, const QString& desktopId,
                                           const QString& path);

private:
    QStringList directories_;
};

} // namespace corvane
