#include "Platform/Linux/LinuxTerminalLauncher.h"

#include <QProcess>
#include <QStandardPaths>

namespace corvane {

TerminalLauncher& TerminalLauncher::system() {
    static LinuxTerminalLauncher launcher;
    return launcher;
}

std::optional<QStringList>
LinuxTerminalLauncher::command(const QString& script, const std::function<QString(const QString&)>& find) {
    // gnome-terminal's -e takes one command string that it splits; after "--" it takes argv.
    static const std::pair<const char*, const char*> terminals[] = {
        {"x-terminal-emulator", "-e"},
        {"gnome-terminal", "--"},
        {"konsole", "-e"},
        {"xterm", "-e"},
    };
    for (const auto& [name, option] : terminals) {
        const QString program = find(QString::fromLatin1(name));
        if (!program.isEmpty())
            return QStringList{program, QString::fromLatin1(option), script};
    }
    return std::nullopt;
}

std::expected<void, TerminalLaunchError> LinuxTerminalLauncher::run(const QString& script) {
    const auto found =
        command(script, [](const QString& name) { return QStandardPaths::findExecutable(name); });
    if (!found)
        return std::unexpected(TerminalLaunchError{TerminalLaunchError::Kind::noTerminal, {}});
    if (!QProcess::startDetached(found->front(), found->mid(1)))
        return std::unexpected(TerminalLaunchError{TerminalLaunchError::Kind::didNotStart, found->front()});
    return {};
}

} // namespace corvane
