#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace corvane::cli {

// One command of the tool: the words that name it, its usage line, a one-line summary for the
// list of commands and the text of its --help.
struct Command {
    QStringList words;
    QString usage;
    QString summary;
    QString help;
    // Gets the arguments after the command's words; returns the exit status.
    std::function<int(const QStringList& args)> run;
};

// The commands, in the order `corvane --help` lists them.
const QList<Command>& commands();

// Each command file gives its own entry.
Command initCommand();
Command configValidateCommand();
Command recoverCommand();
Command importCommand();
Command doctorCommand();
Command summaryModelsCommand();
Command processCommand();
Command setupCommand();

// Exit statuses shared by the commands.
namespace Status {
inline constexpr int ok = 0;
inline constexpr int failed = 1;
inline constexpr int usage = 64;
// Another process already handles the call.
inline constexpr int busy = 75;
} // namespace Status

} // namespace corvane::cli
