#pragma once

#include "ProcessStop.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::cli {

struct ProgramResult {
    int status = 0; // the exit code, or 128 + the signal that ended the program
    QByteArray output;
    QByteArray error;
};

// Runs an outside program (an engine, ffmpeg, claude) to its end through the platform's child
// process, in a process group of its own, with `input` on its standard input. A stop signal to the
// tool terminates the whole group, then kills it two seconds later, and gives `interrupted`. A
// program that cannot be started is a failure naming `name`, and so is one that runs past
// `limitSeconds` (stopped the same way).
Step<ProgramResult> runProgram(const QString& name, const QString& program, const QStringList& arguments,
                               const QByteArray& input = {},
                               std::optional<double> limitSeconds = std::nullopt);

// The last non-empty line of a program's output, for error sentences; at most 300 characters.
QString lastLine(const QByteArray& output);

} // namespace corvane::cli
