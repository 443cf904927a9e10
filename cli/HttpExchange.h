#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>

class QHttpMultiPart;

namespace corvane::cli::Http {

struct Reply {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray& name) const;
};

struct Failure {
    enum class Kind { timedOut, unreachable, interrupted };
    Kind kind = Kind::unreachable;
    QString description;
};

// One HTTP request, waited for on the calling thread. It ends with a failure when nothing moves for
// `idleSeconds` (no byte sent or received), when the server cannot be reached, or when a stop signal
// arrives. Any status the server answers is a reply.
struct Request {
    QUrl url;
    QByteArray verb = "POST";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Takes the place of `body` when set; the exchange owns it.
    QHttpMultiPart* multipart = nullptr;
    double idleSeconds = 300;
    // Handed the bytes of the reply as they arrive; the reply's body then stays empty. Returning
    // false aborts the exchange as `interrupted` with the message it set.
    std::function<bool(const QByteArray&)> onData;
    // Handed the status and headers once they arrive, before any data; returning false aborts the
    // exchange as `interrupted`.
    std::function<bool(int status, const QList<QPair<QByteArray, QByteArray>>& headers)> onHeaders;
    std::function<void(qint64 received, qint64 total)> onProgress;
};

std::expected<Reply, Failure> exchange(Request request);

// An API key may travel only over HTTPS, or over plain HTTP to this computer (a local server).
bool keyMayTravelTo(const QUrl& url);

// The "message" of an error reply's JSON ({"error": {"message": …}} or {"error": "…"}), else the
// start of the body; never longer than 200 characters. A server that echoes the key gets it
// blanked out, since the message lands in meta.json and the logs.
QString replyMessage(const QByteArray& body, const std::optional<QByteArray>& secret = std::nullopt);

} // namespace corvane::cli::Http
