#pragma once

#include <QJsonObject>
#include <QString>

namespace corvane::cli::Output {

// Whether the caller asked for JSON lines (--json); otherwise events are told in words.
void setJson(bool json);
bool json();

// One compact JSON object on its own line on standard output, flushed at once so that a reader
// sees each event as it happens; without --json the text in words instead (nothing when empty).
void event(const QJsonObject& object, const QString& inWords);
// A line of text on standard output.
void text(const QString& line);
// A line on standard error: notes, and an error's one sentence, which comes last.
void note(const QString& line);

// Prints the sentence on standard error and gives the status, so commands can `return fail(…)`.
int fail(const QString& sentence, int status = 1);

} // namespace corvane::cli::Output
