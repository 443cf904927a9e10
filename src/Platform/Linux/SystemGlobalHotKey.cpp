#include "Platform/GlobalHotKey.h"
#include "Platform/Linux/X11GlobalHotKey.h"

namespace corvane {

namespace {
// Where no system-wide grab is possible.
class UnavailableHotKey : public GlobalHotKey {
public:
    std::expected<void, HotKeyFailure> grab(const HotKeyCombination&, std::function<void()>) override {
        return std::unexpected(HotKeyFailure{HotKeyFailure::Kind::unavailable, 1});
    }
    void release() override {}
};

bool isWaylandSession() {
    // Under XWayland a root-window grab only hears keys while an X11 window has the focus.
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
} // namespace

std::unique_ptr<GlobalHotKey> GlobalHotKey::system() {
    if (!isWaylandSession() && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        auto x11 = std::make_unique<X11GlobalHotKey>();
        if (x11->isConnected())
            return x11;
    }
    return std::make_unique<UnavailableHotKey>();
}

} // namespace corvane
