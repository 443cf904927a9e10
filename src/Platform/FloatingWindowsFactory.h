#pragma once

#include "Platform/FloatingWindows.h"

#include <memory>

namespace corvane::FloatingWindowsFactory {

// The X11 window system over the toolkit's own connection (an xcb_connection_t) when there is one,
// else a simulated one that only records (offscreen, Wayland without XWayland, where the compositor
// places panels). Never null.
std::unique_ptr<FloatingWindows> make(void* xcbConnection);

} // namespace corvane::FloatingWindowsFactory
