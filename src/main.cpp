#include "CorvaneApp.h"
#include "Support/CorvanePaths.h"
#include "Support/Log.h"

int main(int argc, char** argv) {
    // Floating panels need to place themselves, which Wayland does not allow: prefer XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    corvane::CorvaneApp app(argc, argv);
    corvane::CorvanePaths::ensureDirectories();
    corvane::Log::info(QStringLiteral("Corvane started, home=") + corvane::CorvanePaths::home());
    const int status = app.exec();
    corvane::Log::waitUntilWritten();
    return status;
}
