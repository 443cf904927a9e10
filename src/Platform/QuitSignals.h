#pragma once

#include <functional>

namespace corvane::QuitSignals {

// Turns SIGTERM, SIGINT and SIGHUP into a call of `quit` on the main thread's event loop, so that
// a session that ends or a terminal that is closed lets the application stop its recording first.
// Installed once; needs a running Qt event loop.
void install(std::function<void()> quit);

} // namespace corvane::QuitSignals
