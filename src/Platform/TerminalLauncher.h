#pragma once

#include <QString>

#include <expected>

namespace corvane {

// Why no terminal came up.
struct TerminalLaunchError {
    enum class Kind { noTerminal, didNotStart };
    Kind kind = Kind::noTerminal;
    QString program; // the terminal that did not start
};

// Opens a terminal window that runs one executable script, for the interactive logins of outside
// tools. The script's path reaches the terminal as one argument, never through a shell.
class TerminalLauncher {
public:
    virtual ~TerminalLauncher() = default;
    virtual std::expected<void, TerminalLaunchError> run(const QString& script) = 0;

    // The desktop's terminal.
    static TerminalLauncher& system();
};

} // namespace corvane
