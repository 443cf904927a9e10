#include "CorvaneApp.h"
#include "Platform/QuitSignals.h"
#include "Platform/SystemLog.h"
#include "Support/Log.h"
#include "UI/Panels/PanelWindowSystem.h"

int main(int argc, char** argv) {
    corvane::Log::setSystemSink(&corvane::SystemLog::write);
    corvane::preferX11ForPanels();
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
