#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace corvane {

// An application the desktop offers to launch, from its .desktop entry.
struct DesktopApp {
    // The entry's Name.
    QString name;
    // What a watched app's prefix matches: the Flatpak app id, else the Snap name, else the
    // .desktop id (the file name without ".desktop", folders joined with "-").
    QString identifier;
    QString icon;
    QString desktopFile;

    bool operator==(const DesktopApp&) const = default;
};

// The applications installed for this user: system, user and Flatpak or Snap exports.
class DesktopApps {
public:
    virtual ~DesktopApps() = default;
    // Sorted by name (case-insensitively); one entry per .desktop id, the user's own first.
    virtual QList<DesktopApp> installed() = 0;

    static std::shared_ptr<DesktopApps> system();
};

} // namespace corvane
