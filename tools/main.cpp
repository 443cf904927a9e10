// corvane-devtool: tries parts of the system from a shell. Each command is a small function.
#include "Platform/SystemLog.h"
#include "Support/Log.h"
#include "tools/DevCommands.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    corvane::Log::setSystemSink(&corvane::SystemLog::write);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return corvane::devtool::usage();
    const QString command = args.takeFirst();
    return corvane::devtool::run(command, args);
}
