#include "CorvaneApp.h"
#include "Platform/QuitSignals.h"
#include "Platform/SystemLog.h"
#include "Support/Foundation/Log.h"
#include "UI/Panels/PanelWindowSystem.h"

int main(int argc, char** argv) {
    corvane::Log::setSystemSink(&corvane::SystemLog::write);
    corvane::preferX11ForPanels();
    // Read before the platform plugin takes DESKTOP_STARTUP_ID out of the environment.
    corvane::CorvaneApp app(argc, argv, corvane::CorvaneApp::startupToken());
    if (const auto status = app.launch()) {
        corvane::Log::waitUntilWritten();
        return *status;
    }
    corvane::QuitSignals::install([] { QCoreApplication::quit(); });
    const int status = app.exec();
    corvane::Log::waitUntilWritten();
    return status;
}
