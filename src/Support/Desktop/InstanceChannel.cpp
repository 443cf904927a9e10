#include "Support/Desktop/InstanceChannel.h"

#include "Platform/LocalSocket.h"
#include "Platform/PeerCredentials.h"
#include "Support/Foundation/Log.h"

#include <QLockFile>
#include <QTimer>
#include <QVariant>

namespace corvane {

namespace {
const char bufferProperty[] = "corvaneBuffer";
} // namespace

InstanceChannel::Claim InstanceChannel::claim(const QString& socketPath,
                                              const SingleInstance::Message& message, int answerTimeoutMs) {
    const auto line = SingleInstance::encode(message);
    if (!line)
        return {Claim::Kind::failed, line.error(), nullptr};

    QLockFile lock(socketPath + QStringLiteral(".lock"));
    if (!lock.tryLock(answerTimeoutMs + 2000))
        return {Claim::Kind::noAnswer, QStringLiteral("another launch holds ") + lock.fileName(), nullptr};

    const auto answer = LocalSocket::exchange(socketPath, *line, answerTimeoutMs, 16);
    if (answer) {
        if (*answer == SingleInstance::answer)
            return {Claim::Kind::handedOver, {}, nullptr};
        return {Claim::Kind::noAnswer, QStringLiteral("no answer from ") + socketPath, nullptr};
    }
    if (answer.error().failure != LocalSocket::Failure::nobodyListens)
        return {Claim::Kind::noAnswer, answer.error().reason, nullptr};

    // Nobody listens: a socket file left behind belongs to a crashed instance, and is replaced.
    auto server = LocalServer::listen(socketPath);
    if (!server)
        return {Claim::Kind::failed, server.error(), nullptr};
    return {Claim::Kind::listening,
            {},
            std::unique_ptr<InstanceChannel>(new InstanceChannel(std::move(*server), socketPath))};
}

InstanceChannel::InstanceChannel(std::unique_ptr<LocalServer> server, QString path)
    : server_(std::move(server)), path_(std::move(path)) {
    connect(server_.get(), &LocalServer::connected, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel() = default;

void InstanceChannel::accept(LocalConnection* socket) {
    socket->setParent(this);
    connect(socket, &LocalConnection::disconnected, socket, &QObject::deleteLater);
    const auto peer = PeerCredentials::peerUserId(socket->descriptor());
    if (!SingleInstance::peerIsTrusted(peer, PeerCredentials::currentUserId())) {
        drop(socket, QStringLiteral("the sender is another user"));
        return;
    }
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, this,
            [this, socket] { drop(socket, QStringLiteral("the message did not arrive in time")); });
    timeout->start(SingleInstance::receiveTimeoutMs);
    connect(socket, &LocalConnection::readyRead, this, [this, socket] { readFrom(socket); });
}

void InstanceChannel::readFrom(LocalConnection* socket) {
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
    disconnect(socket, &LocalConnection::readyRead, this, nullptr);
    socket->write(SingleInstance::answer);
    socket->close();
    socket->deleteLater();
    if (received->droppedLinks > 0)
        Log::error(
            QStringLiteral("a second launch sent %1 links that are not corvane:// links; they were dropped")
                .arg(received->droppedLinks));
    emit this->received(received->message);
}

void InstanceChannel::drop(LocalConnection* socket, const QString& reason) {
    Log::error(QStringLiteral("dropped a message from a second launch: ") + Log::value(reason));
    disconnect(socket, nullptr, this, nullptr);
    for (QTimer* timer : socket->findChildren<QTimer*>())
        timer->stop();
    socket->close();
    socket->deleteLater();
}

} // namespace corvane
