#include "Platform/FrontmostApplication.h"

#include "Platform/Linux/X11Desktop.h"

namespace corvane {

namespace {
class NoFrontmostApplication : public FrontmostApplication {
public:
    std::optional<FrontmostWindow> current() override { return std::nullopt; }
    void activate(const FrontmostWindow&) override {}
};

class X11FrontmostApplication : public FrontmostApplication {
public:
    explicit X11FrontmostApplication(const QString& display) : desktop_(display) {}

    std::optional<FrontmostWindow> current() override {
        if (!desktop_.isConnected())
            return std::nullopt;
        const auto root = desktop_.rootWindow();
        const auto active = desktop_.cardinalProperty(root, "_NET_ACTIVE_WINDOW", "WINDOW");
        if (!active || *active == 0)
            return std::nullopt;
        FrontmostWindow window;
        window.windowId = *active;
        window.pid = desktop_.cardinalProperty(*active, "_NET_WM_PID", "CARDINAL").value_or(0);
        window.name = QString::fromUtf8(desktop_.textProperty(*active, "_NET_WM_NAME"));
        return window;
    }

    void activate(const FrontmostWindow& window) override {
        if (!desktop_.isConnected())
            return;
        // Source 2: a pager asks, on the user's behalf, as the window was in front before.
        desktop_.sendToRoot(std::uint32_t(window.windowId), "_NET_ACTIVE_WINDOW", {2, 0, 0, 0, 0});
        desktop_.flush();
    }

    std::optional<bool> isOnCurrentDesktop(quint64 windowId) override {
        if (!desktop_.isConnected())
            return std::nullopt;
        const auto current =
            desktop_.cardinalProperty(desktop_.rootWindow(), "_NET_CURRENT_DESKTOP", "CARDINAL");
        const auto own = desktop_.cardinalProperty(std::uint32_t(windowId), "_NET_WM_DESKTOP", "CARDINAL");
        if (!current || !own)
            return std::nullopt;
        // 0xFFFFFFFF: on every workspace.
        return *own == *current || *own == 0xFFFFFFFFu;
    }

private:
    X11Desktop desktop_;
};
} // namespace

std::unique_ptr<FrontmostApplication> FrontmostApplication::x11(const QString& display) {
    return std::make_unique<X11FrontmostApplication>(display);
}

std::unique_ptr<FrontmostApplication> FrontmostApplication::none() {
    return std::make_unique<NoFrontmostApplication>();
}

} // namespace corvane
