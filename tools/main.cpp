// corvane-devtool: tries parts of the system from a shell. Each command is a small function.
#include "Platform/SystemLog.h"
#include "Support/Foundation/Log.h"
#include "UI/Design/AppStyle.h"
#include "UI/Panels/PanelWindowSystem.h"
#include "tools/DevCommands.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

int main(int argc, char** argv) {
    corvane::Log::setSystemSink(&corvane::SystemLog::write);
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    std::unique_ptr<QCoreApplication> app;
    if (corvane::devtool::draws(command)) {
        corvane::preferX11ForPanels();
        // Drawing needs no screen of its own.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        // Drawn as the application draws.
        corvane::Design::AppStyle::install();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList args = app->arguments().mid(1);
    if (args.isEmpty())
        return corvane::devtool::usage();
    args.removeFirst();
    return corvane::devtool::run(command, args);
}
