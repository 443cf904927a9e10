#include "ChildRun.h"

#include "StopSignal.h"

#include <QElapsedTimer>
#include <QProcess>

#include <signal.h>
#include <unistd.h>

namespace corvane::cli {

namespace {

void signalGroup(qint64 pid, int signal) {
    if (pid > 0)
        ::kill(-pid_t(pid), signal);
}

} // namespace

Step<ChildResult> runChild(const QString& name, const QString& program, const QStringList& arguments,
                           const QByteArray& input, std::optional<double> limitSeconds) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Its own group, so that a stop reaches whatever the program starts in turn.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(10000))
        return std::unexpected(ProcessStop::failed(
            QStringLiteral("%1 could not be started: %2.").arg(name, process.errorString())));
    const qint64 pid = process.processId();
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();

    QElapsedTimer running;
    running.start();
    const auto stopGroup = [&] {
        signalGroup(pid, SIGTERM);
        if (!process.waitForFinished(2000)) {
            signalGroup(pid, SIGKILL);
            process.waitForFinished(2000);
        }
    };
    while (!process.waitForFinished(50)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (StopSignal::requested()) {
            stopGroup();
            return std::unexpected(ProcessStop::interrupted());
        }
        if (limitSeconds && double(running.elapsed()) / 1000 > *limitSeconds) {
            stopGroup();
            return std::unexpected(ProcessStop::failed(QStringLiteral("%1 did not answer within %2 seconds.")
                                                           .arg(name, QString::number(*limitSeconds))));
        }
    }
    // Leave nothing of the group behind.
    signalGroup(pid, SIGKILL);
    ChildResult result;
    result.output = process.readAllStandardOutput();
    result.error = process.readAllStandardError();
    result.status = process.exitStatus() == QProcess::CrashExit ? 128 + SIGKILL : process.exitCode();
    if (process.exitStatus() == QProcess::CrashExit && process.error() == QProcess::FailedToStart)
        return std::unexpected(ProcessStop::failed(
            QStringLiteral("%1 could not be started: %2.").arg(name, process.errorString())));
    return result;
}

QString lastLine(const QByteArray& output) {
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty())
            return line.left(300);
    }
    return {};
}

} // namespace corvane::cli
