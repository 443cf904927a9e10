#include "tools/DevCommands.h"

#include "Support/CorvanePaths.h"
#include "Support/Log.h"

#include <QTextStream>

namespace corvane::devtool {

namespace {
Registration logCommand("log", "LEVEL MESSAGE  write one entry through the application log",
                        [](const QStringList& args) {
                            if (args.size() != 2) {
                                QTextStream(stderr) << "usage: corvane-devtool log LEVEL MESSAGE\n";
                                return 64;
                            }
                            Log::write(args[0], args[1]);
                            return 0;
                        });

Registration pathsCommand("paths", "print the home and whether it is relocated", [](const QStringList&) {
    QTextStream out(stdout);
    out << "home=" << CorvanePaths::home() << "\n";
    out << "relocated=" << (CorvanePaths::homeIsRelocated() ? "true" : "false") << "\n";
    return 0;
});
} // namespace

} // namespace corvane::devtool
