#pragma once

namespace corvane {

class FloatingWindows;

// The window system that floating panels talk to in this process: the X11 one over the toolkit's
// own connection under xcb, else a simulated one that only records (offscreen, Wayland without
// XWayland, where the compositor places panels). Made on first use, after the application object.
FloatingWindows& panelWindowSystem();

// Panels place themselves, which Wayland does not allow: prefer X11 (XWayland) when there is an
// X display and no platform was chosen. Call before the application object exists.
void preferX11ForPanels();

} // namespace corvane
