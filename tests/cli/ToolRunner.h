#pragma once

// Runs the real `corvane` executable and the developer tool's simulated recordings for the tool's
// tests, and a tiny HTTP server on 127.0.0.1 for the summary service.
#include "TestSupport.h"

#include "Store/CallModels.h"

#include <QByteArray>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <optional>

namespace corvane::test {

inline QString corvaneTool() {
    return QStringLiteral(CORVANE_BIN_DIR "/corvane");
}

inline QString devtool() {
    return QStringLiteral(CORVANE_TOOLS_DIR "/corvane-devtool");
}

struct ToolRun {
    int exitCode = -1;
    bool crashed = false;
    QStringList out;
    QStringList err;

    // The JSON objects among the standard-output lines.
    QList<QJsonObject> events() const {
        QList<QJsonObject> result;
        for (const QString& line : out)
            if (const auto document = QJsonDocument::fromJson(line.toUtf8()); document.isObject())
                result << document.object();
        return result;
    }
    QString lastErrorLine() const { return err.isEmpty() ? QString() : err.last(); }
};

// The test's environment: its home, and PATH only when given (an empty text: no programs at all).
inline QProcessEnvironment toolEnvironment(const std::optional<QString>& path = std::nullopt) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANE_HOME"), home());
    if (path)
        env.insert(QStringLiteral("PATH"), *path);
    return env;
}

inline QStringList lines(const QByteArray& bytes) {
    QStringList result = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

// Runs the tool to its end while the test's event loop keeps serving (the HTTP server lives in it).
// `started` runs once the process runs, for a test that signals it.
inline ToolRun runTool(const QStringList& args, const QProcessEnvironment& env = toolEnvironment(),
                       const std::function<void(QProcess&)>& started = {}) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(corvaneTool(), args);
    if (!process.waitForStarted())
        return {};
    if (started)
        started(process);
    processEventsUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
    process.waitForFinished(1000);
    return {process.exitCode(), process.exitStatus() == QProcess::CrashExit,
            lines(process.readAllStandardOutput()), lines(process.readAllStandardError())};
}

inline QStringList callFolders(QDir::Filters extra = {}) {
    return QDir(home() + QStringLiteral("/calls"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot | extra, QDir::Name);
}

inline QString callPath(const QString& id, const QString& file = {}) {
    return home() + QStringLiteral("/calls/") + id + (file.isEmpty() ? QString() : QLatin1Char('/') + file);
}

// The call's meta.json as the application reads it (a failed test when it does not decode).
CallMeta metaOf(const QString& id);

// A finished simulated recording in the home; its call id.
QString simRecorded(double seconds = 1, const QString& source = QStringLiteral("Slack"));
// A simulated recording killed with SIGKILL after `seconds` of audio reached its files; its call
// id and the seconds fed.
std::pair<QString, double> simRecordingKilled(double seconds);

// An HTTP server on 127.0.0.1 that answers every request with the same reply, or never.
class LocalHttpServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
    };
    explicit LocalHttpServer(std::optional<Reply> reply);
    QString address() const;
    // The raw requests seen so far (request line and headers).
    const QList<QByteArray>& requests() const { return requests_; }
    int connections() const { return connections_; }

private:
    QTcpServer server_;
    std::optional<Reply> reply_;
    QList<QByteArray> requests_;
    int connections_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort();

} // namespace corvane::test
