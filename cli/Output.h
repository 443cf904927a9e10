#pragma once

#include <QJsonObject>
#include <QString>

namespace corvane::cli::Output {

// One compact JSON object on its own line on standard output, flushed at once so that a reader
// sees each event as it happens.
void event(const QJsonObject& object);
// A line of text on standard output.
void text(const QString& line);
// A line on standard error: notes, and an error's one sentence, which comes last.
void note(const QString& line);

// Prints the sentence on standard error and gives the status, so commands can `return fail(…)`.
int fail(const QString& sentence, int status = 1);

} // namespace corvane::cli::Output
