#include "Platform/LocalSocket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane {

namespace {

QString lastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

std::optional<sockaddr_un> addressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || std::size_t(bytes.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    return address;
}

// Waits until the descriptor is ready for the events or the deadline passes.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Sends all of it before the deadline; false when the peer is gone or too slow.
bool sendAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t wrote = ::send(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent),
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
        if (wrote > 0)
            sent += wrote;
        else if (wrote < 0 && errno == EINTR)
            continue;
        else if (!(wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, deadline)))
            return false;
    }
    return true;
}

} // namespace

LocalConnection::LocalConnection(int fd)
    : fd_(fd), notifier_(new QSocketNotifier(fd, QSocketNotifier::Read, this)) {
    connect(notifier_, &QSocketNotifier::activated, this, &LocalConnection::readAvailable);
}

LocalConnection::~LocalConnection() {
    close();
}

void LocalConnection::readAvailable() {
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::recv(fd_, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (got > 0) {
            buffer_.append(chunk, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // The peer closed its end, or the connection failed.
        if (!buffer_.isEmpty())
            emit readyRead();
        notifier_->setEnabled(false);
        emit disconnected();
        return;
    }
    if (!buffer_.isEmpty())
        emit readyRead();
}

QByteArray LocalConnection::readAll() {
    return std::exchange(buffer_, QByteArray());
}

bool LocalConnection::write(const QByteArray& bytes) {
    return fd_ >= 0 && sendAll(fd_, bytes, QDeadlineTimer(2000));
}

void LocalConnection::close() {
    if (fd_ < 0)
        return;
    notifier_->setEnabled(false);
    ::close(fd_);
    fd_ = -1;
}

LocalServer::LocalServer(int fd, QString path)
    : fd_(fd), path_(std::move(path)), notifier_(new QSocketNotifier(fd, QSocketNotifier::Read, this)) {
    connect(notifier_, &QSocketNotifier::activated, this, &LocalServer::accept);
}

std::expected<std::unique_ptr<LocalServer>, QString> LocalServer::listen(const QString& path) {
    const auto address = addressOf(path);
    if (!address)
        return std::unexpected(QStringLiteral("the socket path is too long: ") + path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::unexpected(lastError());
    ::unlink(address->sun_path);
    // The socket file is the user's alone (in the user's own runtime folder besides): no other user
    // may connect before the peer check.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
        ::chmod(address->sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 16) != 0) {
        const QString reason = lastError();
        ::close(fd);
        return std::unexpected(reason);
    }
    return std::unique_ptr<LocalServer>(new LocalServer(fd, path));
}

LocalServer::~LocalServer() {
    notifier_->setEnabled(false);
    ::close(fd_);
    QFile::remove(path_);
}

void LocalServer::accept() {
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        emit connected(new LocalConnection(fd));
    }
}

namespace LocalSocket {

std::expected<QByteArray, Error> exchange(const QString& path, const QByteArray& line, int timeoutMs,
                                          int maxAnswer) {
    const QDeadlineTimer deadline(timeoutMs);
    const auto address = addressOf(path);
    if (!address)
        return std::unexpected(Error{Failure::other, QStringLiteral("the socket path is too long: ") + path});
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::unexpected(Error{Failure::other, lastError()});
    const auto fail = [fd](Failure failure, QString reason) {
        ::close(fd);
        return std::unexpected(Error{failure, std::move(reason)});
    };
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        if (errno == ENOENT || errno == ECONNREFUSED)
            return fail(Failure::nobodyListens, lastError());
        if (errno != EINPROGRESS && errno != EAGAIN)
            return fail(Failure::other, lastError());
        if (!waitFor(fd, POLLOUT, deadline))
            return fail(Failure::noAnswer, QStringLiteral("no answer from ") + path);
    }
    if (!sendAll(fd, line, deadline)) {
        // A connection still in progress can turn out refused only here.
        if (errno == ECONNREFUSED || errno == ENOTCONN)
            return fail(Failure::nobodyListens, lastError());
        return fail(Failure::noAnswer, QStringLiteral("no answer from ") + path);
    }
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!waitFor(fd, POLLIN, deadline))
            return fail(Failure::noAnswer, QStringLiteral("no answer from ") + path);
        char chunk[64];
        const ssize_t got = ::recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (got <= 0)
            return fail(Failure::noAnswer, QStringLiteral("no answer from ") + path);
        answer.append(chunk, got);
        if (answer.size() > maxAnswer)
            return fail(Failure::noAnswer, QStringLiteral("no answer from ") + path);
    }
    ::close(fd);
    return answer;
}

} // namespace LocalSocket

} // namespace corvane
