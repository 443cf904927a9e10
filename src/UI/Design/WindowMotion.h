#pragma once

namespace corvane {

// The animations of whole windows (floating panels), played by MotionPolicy::animate.
enum class WindowMotion { pillResize, promptCollapse, follow, instant };

} // namespace corvane
