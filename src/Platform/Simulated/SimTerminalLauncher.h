#pragma once

#include "Platform/TerminalLauncher.h"

#include <QList>
#include <QStringList>

namespace corvane {

// Remembers each script it was asked to run, as the argument list a terminal would get.
class SimTerminalLauncher final : public TerminalLauncher {
public:
    std::expected<void, TerminalLaunchError> run(const QString& script) override {
        if (!hasTerminal)
            return std::unexpected(TerminalLaunchError{TerminalLaunchError::Kind::noTerminal, {}});
        started.append(QStringList{QStringLiteral("x-terminal-emulator"), QStringLiteral("-e"), script});
        return {};
    }

    QList<QStringList> started;
    bool hasTerminal = true;
};

} // namespace corvane
