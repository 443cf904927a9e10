#pragma once

#include "Platform/FloatingWindows.h"

#include <map>

namespace corvane {

// Records what was asked, per window, for tests and for platforms without X11.
class SimulatedFloatingWindows : public FloatingWindows {
public:
    struct Window {
        int configured = 0;
        bool takesKeyboard = true;
        std::vector<QRect> inputRegion;
        std::vector<QRect> outline;
    };

    explicit SimulatedFloatingWindows(bool compositor = true) : compositor_(compositor) {}

    bool compositorRunning() override { return compositor_; }
    void configure(WindowId window, bool takesKeyboard) override {
        auto& entry = windows[window];
        ++entry.configured;
        entry.takesKeyboard = takesKeyboard;
    }
    void setInputRegion(WindowId window, const std::vector<QRect>& region) override {
        windows[window].inputRegion = region;
    }
    void setOutline(WindowId window, const std::vector<QRect>& outline) override {
        windows[window].outline = outline;
    }

    std::map<WindowId, Window> windows;

private:
    bool compositor_;
};

} // namespace corvane
