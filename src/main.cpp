#include "CorvaneApp.h"
#include "Platform/QuitSignals.h"
#include "Platform/SystemLog.h"
#include "Support/Log.h"

int main(int argc, char** argv) {
    corvane::Log::setSystemSink(&corvane::SystemLog::write);
    // Floating panels need to place themselves, which Wayland does not allow: prefer XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    corvane::CorvaneApp app(argc, argv);
    if (!app.launch()) {
        corvane::Log::waitUntilWritten();
        return 1;
    }
    corvane::QuitSignals::install([] { QCoreApplication::quit(); });
    const int status = app.exec();
    corvane::Log::waitUntilWritten();
    return status;
}
