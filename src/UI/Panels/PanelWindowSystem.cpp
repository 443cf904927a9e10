#include "UI/Panels/PanelWindowSystem.h"

#include "Platform/FloatingWindows.h"
#include "Platform/Simulated/SimulatedFloatingWindows.h"

#include <QGuiApplication>

namespace corvane {

FloatingWindows& panelWindowSystem() {
    static FloatingWindows* const system = []() -> FloatingWindows* {
        if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            if (auto made = FloatingWindows::x11(x11->connection(), 0))
                return made.release();
        return new SimulatedFloatingWindows(false);
    }();
    return *system;
}

void preferX11ForPanels() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace corvane
