#pragma once

#include <QString>

#include <functional>

namespace corvane::Log {

// Where every entry also goes: the system log, which the platform layer provides. Each program
// installs it at its entry (SystemLog::write); without one, entries reach app.log only.
using SystemSink = std::function<void(const QString& level, const QString& message)>;
void setSystemSink(SystemSink sink);

// Sends the entry to the system log and appends "<time> <level> <message>\n" to
// <home>/logs/app.log on the log queue. Never blocks on the file and never fails.
void write(const QString& level, const QString& message);
inline void info(const QString& message) {
    write(QStringLiteral("INFO"), message);
}
inline void error(const QString& message) {
    write(QStringLiteral("ERROR"), message);
}

// Appends the text's UTF-8 bytes to the file on the caller's thread, creating the file and its
// folder when missing. A file over 5,000,000 bytes is emptied first. Never fails.
void append(const QString& text, const QString& filePath);

// Waits until every line written so far has reached app.log (tests, tools, and quitting).
void waitUntilWritten();

} // namespace corvane::Log
