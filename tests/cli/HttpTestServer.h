#pragma once

// An HTTP/1.1 server on 127.0.0.1 for the tool's tests, living in the test's event loop: each
// request is read whole (headers and body) and answered by the test's handler.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace corvane::test {

struct HttpTestRequest {
    QByteArray method;
    QByteArray target;                    // path and query
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QByteArray raw; // everything received
};

struct HttpTestResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Never answer (the connection stays open).
    bool never = false;
    // Send the body in pieces of this many bytes, one every `intervalMs` (0: all at once).
    int piece = 0;
    int intervalMs = 0;
    // Close the connection after this many body bytes, as a server that went away.
    qint64 dropAfter = -1;

    static HttpTestResponse json(int status, const QByteArray& body) {
        HttpTestResponse response;
        response.status = status;
        response.headers = {{"Content-Type", "application/json"}};
        response.body = body;
        return response;
    }
    static HttpTestResponse silence() {
        HttpTestResponse response;
        response.never = true;
        return response;
    }
};

class HttpTestServer {
public:
    using Handler = std::function<HttpTestResponse(const HttpTestRequest&)>;

    explicit HttpTestServer(Handler handler);
    // http://127.0.0.1:<port>
    QString base() const;
    const QList<HttpTestRequest>& requests() const { return requests_; }
    void setHandler(Handler handler) { handler_ = std::move(handler); }

private:
    void respond(class QTcpSocket* socket, const HttpTestRequest& request);

    QTcpServer server_;
    Handler handler_;
    QList<HttpTestRequest> requests_;
};

} // namespace corvane::test
