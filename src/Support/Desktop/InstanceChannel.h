#pragma once

#include "Support/Desktop/SingleInstance.h"

#include <QObject>
#include <QString>

#include <memory>

namespace corvane {

class LocalConnection;
class LocalServer;

// The local socket through which later launches of the same data home reach the running
// instance. Only peers of the same user are heard; each message is one capped line, answered "ok".
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    struct Claim {
        enum class Kind {
            handedOver, // a running instance took the message: this launch is done
            listening,  // no instance ran: this launch is it now (channel is set)
            noAnswer,   // an instance runs but did not answer in time
            failed,     // the socket could not be used (reason)
        };
        Kind kind = Kind::failed;
        QString reason;
        std::unique_ptr<InstanceChannel> channel;
    };

    // Hands the message to the instance listening at the path, or, when none listens (a socket
    // left by a crashed instance included), listens there itself. A lock file beside the socket
    // makes the two steps one between launches that start together.
    static Claim claim(const QString& socketPath, const SingleInstance::Message& message,
                       int answerTimeoutMs = SingleInstance::answerTimeoutMs);

    ~InstanceChannel() override;

    const QString& path() const { return path_; }

signals:
    // A later launch's message, after its "ok" went out.
    void received(const SingleInstance::Message& message);

private:
    explicit InstanceChannel(std::unique_ptr<LocalServer> server, QString path);
    void accept(LocalConnection* socket);
    void readFrom(LocalConnection* socket);
    void drop(LocalConnection* socket, const QString& reason);

    std::unique_ptr<LocalServer> server_;
    QString path_;
};

} // namespace corvane
