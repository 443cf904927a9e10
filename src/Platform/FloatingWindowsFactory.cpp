#include "Platform/FloatingWindowsFactory.h"

#include "Platform/Simulated/SimulatedFloatingWindows.h"

namespace corvane::FloatingWindowsFactory {

std::unique_ptr<FloatingWindows> make(void* xcbConnection) {
    if (xcbConnection)
        if (auto made = FloatingWindows::x11(xcbConnection, 0))
            return made;
    return std::make_unique<SimulatedFloatingWindows>(false);
}

} // namespace corvane::FloatingWindowsFactory
