#include "Support/Desktop/InstanceChannel.h"

#include "Platform/PeerCredentials.h"
#include "Support/Foundation/Log.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QVariant>

namespace corvane {

namespace {
const char bufferProperty[] = "corvaneBuffer";

// Sends the line and waits for the answer; whether "ok" came back in time.
bool handOver(QLocalSocket& socket, const QByteArray& line, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    socket.write(line);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        answer += socket.readAll();
        if (answer.size() > 16)
            return false;
    }
    return answer == SingleInstance::answer;
}
} // namespace

InstanceChannel::Claim InstanceChannel::claim(const QString& socketPath,
                                              const SingleInstance::Message& message, int answerTimeoutMs) {
    const auto line = SingleInstance::encode(message);
    if (!line)
        return {Claim::Kind::failed, line.error(), nullptr};

    QLockFile lock(socketPath + QStringLiteral(".lock"));
    if (!lock.tryLock(answerTimeoutMs + 2000))
        return {Claim::Kind::noAnswer, QStringLiteral("another launch holds ") + lock.fileName(), nullptr};

    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(answerTimeoutMs)) {
        if (handOver(socket, *line, answerTimeoutMs))
            return {Claim::Kind::handedOver, {}, nullptr};
        return {Claim::Kind::noAnswer, QStringLiteral("no answer from ") + socketPath, nullptr};
    }
    const auto error = socket.error();
    if (error != QLocalSocket::ServerNotFoundError && error != QLocalSocket::ConnectionRefusedError)
        return {Claim::Kind::noAnswer, socket.errorString(), nullptr};

    // Nobody listens: a socket file left behind belongs to a crashed instance.
    QLocalServer::removeServer(socketPath);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath))
        return {Claim::Kind::failed, server->errorString(), nullptr};
    return {Claim::Kind::listening,
            {},
            std::unique_ptr<InstanceChannel>(new InstanceChannel(std::move(server), socketPath))};
}

InstanceChannel::InstanceChannel(std::unique_ptr<QLocalServer> server, QString path)
    : server_(std::move(server)), path_(std::move(path)) {
    connect(server_.get(), &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel() {
    server_->close();
}

void InstanceChannel::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto peer = PeerCredentials::peerUserId(socket->socketDescriptor());
        if (!SingleInstance::peerIsTrusted(peer, PeerCredentials::currentUserId())) {
            drop(socket, QStringLiteral("the sender is another user"));
            continue;
        }
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, this,
                [this, socket] { drop(socket, QStringLiteral("the message did not arrive in time")); });
        timeout->start(SingleInstance::receiveTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        readFrom(socket);
    }
}

void InstanceChannel::readFrom(QLocalSocket* socket) {
    QByteArray buffer = socket->property(bufferProperty).toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) {
        if (buffer.size() > SingleInstance::maxMessageBytes) {
            drop(socket,
                 QStringLiteral("the message is longer than %1 bytes").arg(SingleInstance::maxMessageBytes));
            return;
        }
        socket->setProperty(bufferProperty, buffer);
        return;
    }
    const auto received = SingleInstance::decode(buffer.left(end));
    if (!received) {
        drop(socket, received.error());
        return;
    }
    for (QTimer* timer : socket->findChildren<QTimer*>())
        timer->stop();
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->write(SingleInstance::answer);
    socket->flush();
    socket->disconnectFromServer();
    if (received->droppedLinks > 0)
        Log::error(
            QStringLiteral("a second launch sent %1 links that are not corvane:// links; they were dropped")
                .arg(received->droppedLinks));
    emit this->received(received->message);
}

void InstanceChannel::drop(QLocalSocket* socket, const QString& reason) {
    Log::error(QStringLiteral("dropped a message from a second launch: ") + Log::value(reason));
    disconnect(socket, nullptr, this, nullptr);
    for (QTimer* timer : socket->findChildren<QTimer*>())
        timer->stop();
    socket->abort();
    socket->deleteLater();
}

} // namespace corvane
