#pragma once

#include <QRect>

#include <cstdint>
#include <memory>
#include <vector>

namespace corvane {

// What the desktop's window system must be told about a floating panel window beyond what the
// toolkit says: above every window on every workspace, kept out of the task bar and the pager,
// whether it may take the keyboard, which part of it takes the pointer, and its outline where no
// compositor can show transparency. Windows are named by their native id. Main thread only.
class FloatingWindows {
public:
    using WindowId = std::uint32_t;

    virtual ~FloatingWindows() = default;

    // Whether a compositing manager runs, so that translucent windows show what lies behind them.
    virtual bool compositorRunning() = 0;

    // Above, sticky, on every workspace, skipping task bar and pager, and the keyboard-input hint.
    // Safe before and after the window is mapped; called again after each map.
    virtual void configure(WindowId window, bool takesKeyboard) = 0;

    // The part of the window (its own coordinates, y down) that receives the pointer; the rest
    // passes clicks to the window behind.
    virtual void setInputRegion(WindowId window, const std::vector<QRect>& region) = 0;

    // The window's visible outline; empty restores the full rectangle.
    virtual void setOutline(WindowId window, const std::vector<QRect>& outline) = 0;

    // Over the toolkit's own X connection (an xcb_connection_t), which orders these requests after
    // the toolkit's own. Null when the connection is null.
    static std::unique_ptr<FloatingWindows> x11(void* xcbConnection, int screen);
};

} // namespace corvane
