#pragma once

// A local (Unix domain) stream socket at a path, for short messages between launches of this
// application: a listener that hands over each connection, the connection itself, and a blocking
// exchange for the sending side. Qt's own local sockets live in Qt Network, a library (with its
// Kerberos and proxy dependencies) the application would otherwise load for nothing else.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <expected>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace corvane {

// One accepted connection. Main thread.
class LocalConnection : public QObject {
    Q_OBJECT

public:
    ~LocalConnection() override;

    int descriptor() const { return fd_; }
    // What arrived so far and was not taken yet.
    QByteArray readAll();
    // Writes all of it, waiting a moment for a slow peer; false when the peer is gone.
    bool write(const QByteArray& bytes);
    // Closes the connection; nothing more is read or written.
    void close();
    bool isOpen() const { return fd_ >= 0; }

signals:
    void readyRead();
    // The peer closed its end (or the connection failed).
    void disconnected();

private:
    friend class LocalServer;
    explicit LocalConnection(int fd);
    void readAvailable();

    int fd_;
    QSocketNotifier* notifier_;
    QByteArray buffer_;
};

// Listens at a path; only the user's own processes may connect (the socket file is the user's
// alone). Main thread.
class LocalServer : public QObject {
    Q_OBJECT

public:
    // Listens at the path, replacing a socket file left there.
    static std::expected<std::unique_ptr<LocalServer>, QString> listen(const QString& path);
    ~LocalServer() override;

signals:
    // A new connection; the receiver owns it.
    void connected(LocalConnection* connection);

private:
    LocalServer(int fd, QString path);
    void accept();

    int fd_;
    QString path_;
    QSocketNotifier* notifier_;
};

namespace LocalSocket {

enum class Failure {
    nobodyListens, // no socket at the path, or a socket nobody listens on
    noAnswer,      // connected, but no whole answer came in time
    other,         // any other failure (reason in words)
};

struct Error {
    Failure failure = Failure::other;
    QString reason;
};

// Connects to the path, sends the line and returns the peer's answer up to and including its
// first newline (at most maxAnswer bytes), all within timeoutMs.
std::expected<QByteArray, Error> exchange(const QString& path, const QByteArray& line, int timeoutMs,
                                          int maxAnswer);

} // namespace LocalSocket

} // namespace corvane
