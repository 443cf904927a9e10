#include "tools/DevCommands.h"

#include "Support/LockOwner.h"

#include <QTextStream>

namespace corvane::devtool {

namespace {

Registration whoamiLock("whoami-lock", "[PID]  print the lock-file owner record of this process (or of PID)",
                        [](const QStringList& args) {
                            QTextStream out(stdout);
                            if (args.isEmpty()) {
                                out << ProcessIdentity::current().encode() << "\n";
                                return 0;
                            }
                            bool ok = false;
                            const int pid = args[0].toInt(&ok);
                            if (args.size() != 1 || !ok || pid <= 0) {
                                QTextStream(stderr) << "usage: corvane-devtool whoami-lock [PID]\n";
                                return 64;
                            }
                            if (!ProcessInfo::system().isRunning(pid)) {
                                QTextStream(stderr) << "no process " << pid << "\n";
                                return 1;
                            }
                            out << ProcessIdentity::describe(pid).encode() << "\n";
                            return 0;
                        });

} // namespace

} // namespace corvane::devtool
