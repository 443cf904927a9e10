#include "ToolRunner.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace corvane::test {

CallMeta metaOf(const QString& id) {
    const auto meta = CallMeta::decode(readFile(callPath(id, "meta.json")));
    EXPECT_TRUE(meta) << meta.error().toStdString();
    return meta.value_or(CallMeta{});
}

QString simRecorded(double seconds, const QString& source) {
    const QStringList before = callFolders();
    QProcess process;
    process.setProcessEnvironment(toolEnvironment());
    process.start(devtool(), {QStringLiteral("sim-record"), QStringLiteral("--source"), source,
                              QStringLiteral("--bundle"), QStringLiteral("com.tinyspeck.slackmacgap"),
                              QStringLiteral("--seconds"), QString::number(seconds)});
    process.waitForFinished(60000);
    for (const QString& id : callFolders())
        if (!before.contains(id))
            return id;
    return {};
}

std::pair<QString, double> simRecordingKilled(double seconds) {
    const QStringList before = callFolders();
    QProcess process;
    process.setProcessEnvironment(toolEnvironment());
    process.start(devtool(), {QStringLiteral("sim-record"), QStringLiteral("--source"),
                              QStringLiteral("Slack"), QStringLiteral("--seconds"), QStringLiteral("120")});
    process.waitForStarted();
    // The devtool reports each tenth of a second once its recorders have handled it.
    double fed = 0;
    QByteArray pending;
    while (fed < seconds && process.waitForReadyRead(30000)) {
        pending += process.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith("fed "))
                fed = line.mid(4).toDouble();
        }
    }
    ::kill(pid_t(process.processId()), SIGKILL);
    process.waitForFinished();
    for (const QString& id : callFolders())
        if (!before.contains(id))
            return {id, fed};
    return {};
}

LocalHttpServer::LocalHttpServer(std::optional<Reply> reply) : reply_(std::move(reply)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections_;
            socket->setParent(&server_);
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                if (!buffer->contains("\r\n\r\n"))
                    return;
                requests_ << *buffer;
                buffer->clear();
                if (!reply_)
                    return; // never answers
                socket->write("HTTP/1.1 " + QByteArray::number(reply_->status) +
                              " Reply\r\nContent-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(reply_->body.size()) + "\r\nConnection: close\r\n\r\n" +
                              reply_->body);
                socket->disconnectFromHost();
            });
        }
    });
}

QString LocalHttpServer::address() const {
    return QStringLiteral("http://127.0.0.1:%1/v1").arg(server_.serverPort());
}

quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace corvane::test
