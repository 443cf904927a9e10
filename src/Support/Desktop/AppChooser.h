#pragma once

#include "Platform/DesktopApps.h"

#include <functional>
#include <optional>

namespace corvane {

// Asks the user for one application to watch ("Add App…"); the settings window provides one that
// lists the desktop's applications.
class AppChooser {
public:
    virtual ~AppChooser() = default;
    // `chosen` runs once on the main thread: with the application, or absent when cancelled.
    virtual void choose(std::function<void(std::optional<DesktopApp>)> chosen) = 0;

    // The installed applications the user may choose from: every one but Corvane itself, whose
    // own sound it would otherwise watch.
    static QList<DesktopApp> offered(QList<DesktopApp> installed);
};

} // namespace corvane
