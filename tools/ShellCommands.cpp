#include "tools/DevCommands.h"

#include "Support/Desktop/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace corvane::devtool {

namespace {
// The application beside this tool's build: <build>/bin/corvane-app.
QString applicationPath() {
    const QDir tools(QCoreApplication::applicationDirPath());
    return QFileInfo(tools.filePath(QStringLiteral("../bin/corvane-app"))).absoluteFilePath();
}

Registration
    desktopEntryCommand("desktop-entry",
                        "[PROGRAM]  print the desktop entry corvane-app writes to register corvane:// links",
                        [](const QStringList& args) {
                            const QString program = args.isEmpty() ? applicationPath() : args.first();
                            QTextStream(stdout) << DesktopEntry::entry(QFileInfo(program).absoluteFilePath());
                            return 0;
                        });
} // namespace

} // namespace corvane::devtool
