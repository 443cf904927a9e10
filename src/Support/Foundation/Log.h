#pragma once

#include <QString>

#include <functional>

namespace corvane::Log {

// Where every entry also goes: the system log, which the platform layer provides. Each program
// installs it at its entry (SystemLog::write); without one, entries reach app.log only.
using SystemSink = std::function<void(const QString& level, const QString& message)>;
void setSystemSink(SystemSink sink);

// Sends the entry to the system log and appends "<time> <level> <message>\n" to
// <home>/logs/app.log on the log queue. Never blocks on the file and never fails. The message is
// written as given: a message of our own may span lines; a value from outside goes in through
// value().
void write(const QString& level, const QString& message);
inline void info(const QString& message) {
    write(QStringLiteral("INFO"), message);
}
inline void error(const QString& message) {
    write(QStringLiteral("ERROR"), message);
}

// A value from outside (a file name, a call id, an app or source name, a link, the tool's output)
// as it goes into a message: control characters written as escapes (\n, \t, \u001b, …), so that
// it stays on its line and cannot fake a line or colour the terminal that shows the log.
QString value(const QString& text);

// Appends the text's UTF-8 bytes to the file on the caller's thread, creating the file and its
// folder when missing. A file over 5,000,000 bytes is emptied first. Never fails.
void append(const QString& text, const QString& filePath);

// Waits until every line written so far has reached app.log (tests, tools, and quitting).
void waitUntilWritten();

} // namespace corvane::Log
