#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace corvane {

// The window in front on the desktop and the process that owns it.
struct FrontmostWindow {
    quint64 windowId = 0;
    qint64 pid = 0; // 0 when the window does not say
    QString name;   // the window's title
    bool operator==(const FrontmostWindow&) const = default;
};

// Which application is in front, and handing the focus back to it.
class FrontmostApplication {
public:
    virtual ~FrontmostApplication() = default;
    // None when the desktop cannot tell (no window is active, Wayland, offscreen).
    virtual std::optional<FrontmostWindow> current() = 0;
    // Asks the window manager to activate the window.
    virtual void activate(const FrontmostWindow& window) = 0;
    // Whether the window is on the desktop's current workspace; none where the desktop does not say.
    virtual std::optional<bool> isOnCurrentDesktop(quint64 windowId) {
        Q_UNUSED(windowId)
        return std::nullopt;
    }

    // The X server's _NET_ACTIVE_WINDOW over a connection of its own (display: empty takes
    // $DISPLAY); a backend that knows nothing when no X server answers.
    static std::unique_ptr<FrontmostApplication> x11(const QString& display = {});
    // Knows nothing and does nothing (Wayland, offscreen).
    static std::unique_ptr<FrontmostApplication> none();
};

} // namespace corvane
