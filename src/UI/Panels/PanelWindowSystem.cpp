#include "UI/Panels/PanelWindowSystem.h"

#include "Platform/FloatingWindowsFactory.h"

#include <QGuiApplication>

namespace corvane {

FloatingWindows& panelWindowSystem() {
    static FloatingWindows* const system = [] {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        return FloatingWindowsFactory::make(x11 ? x11->connection() : nullptr).release();
    }();
    return *system;
}

void preferX11ForPanels() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace corvane
