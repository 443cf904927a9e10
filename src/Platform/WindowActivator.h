#pragma once

#include <QString>

#include <memory>

namespace corvane {

// Hands the desktop's activation token of a launch to the window it brings up, and ends the
// launch's startup notification.
class WindowActivator {
public:
    virtual ~WindowActivator() = default;
    // Before the window maps: the startup id the window manager matches to the launch.
    virtual void beforeMap(quint64 windowId, const QString& token) = 0;
    // After it shows: asks for activation with the token's time, and ends the startup feedback.
    virtual void activate(quint64 windowId, const QString& token) = 0;
    // The launch shows no window: only ends the startup feedback (the busy cursor).
    virtual void startupComplete(const QString& token) = 0;

    // Startup notification and _NET_ACTIVE_WINDOW over a connection of its own; does nothing
    // when no X server answers.
    static std::unique_ptr<WindowActivator> x11(const QString& display = {});
    static std::unique_ptr<WindowActivator> none();
};

} // namespace corvane
