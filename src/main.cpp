#include "CorvaneApp.h"
#include "Platform/QuitSignals.h"
#include "Support/CorvanePaths.h"
#include "Support/Log.h"

int main(int argc, char** argv) {
    // Floating panels need to place themselves, which Wayland does not allow: prefer XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    corvane::CorvaneApp app(argc, argv);
    corvane::CorvanePaths::ensureDirectories();
    corvane::Log::info(QStringLiteral("Corvane started, home=") + corvane::CorvanePaths::home());
    // SIGTERM and SIGINT take the same way out as the Quit command, so a recording is finalized.
    corvane::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &corvane::QuitSignals::quitRequested, &app, [&app](int signalNumber) {
        corvane::Log::info(QStringLiteral("quitting on signal ") + QString::number(signalNumber));
        app.quit();
    });
    const int status = app.exec();
    corvane::Log::waitUntilWritten();
    return status;
}
