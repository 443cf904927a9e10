#pragma once

#include "Platform/TerminalLauncher.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace corvane {

// Starts the first terminal program found on PATH: the Debian alternative x-terminal-emulator,
// then GNOME Terminal, Konsole and xterm, each with its own way of taking a program to run.
class LinuxTerminalLauncher final : public TerminalLauncher {
public:
    std::expected<void, TerminalLaunchError> run(const QString& script) override;

    // The terminal's full path and arguments for the script; none when no terminal is installed.
    // find: a program's full path on PATH, empty when it is not there.
    static std::optional<QStringList> command(const QString& script,
                                              const std::function<QString(const QString&)>& find);
};

} // namespace corvane
