#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

#include <functional>
#include <optional>

namespace corvane::test {

// The current test's temporary home (also in CORVANE_HOME).
QString home();
void setHome(const QString& path);

QString fixture(const QString& relativePath);

bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Frames of a track read as 16 kHz mono 16-bit CAF, absent when it cannot be read so.
std::optional<qint64> trackFrames(const QString& path);

// Runs the Qt event loop until the condition holds or the limit passes; for tests of real I/O
// (child processes, file events), never to measure time.
bool processEventsUntil(const std::function<bool()>& condition, int limitMs = 5000);

// Starts Xvfb on a free display of its choosing ("-displayfd") with the given arguments and returns
// ":N", or empty when none started. A server started beside many others can name a display it does
// not serve (a socket left by a killed server): it must answer a client there, or it is stopped and
// started again.
QString startXvfb(QProcess& server, const QStringList& arguments);

} // namespace corvane::test
