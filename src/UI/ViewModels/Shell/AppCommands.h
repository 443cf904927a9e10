#pragma once

#include "AppModelServices.h"

#include <functional>

namespace corvane {

// What the main menu and the tray menu both act on.
struct AppCommands {
    std::function<bool()> isRecording;
    std::function<void()> stopRecording;
    std::function<void(AppWindow)> open;
    std::function<void()> quit;
};

} // namespace corvane
