#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <expected>

namespace corvane::cli {

// One GET that gives up after the timeout or when the tool is asked to stop. Redirects are not
// followed, so an Authorization header never travels to another host.
struct HttpReply {
    int status = 0;
    QByteArray body;
};

struct HttpFailure {
    QString message; // the network's own words
    bool stopped = false;
};

std::expected<HttpReply, HttpFailure>
httpGet(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers, int timeoutMs);

// Whether the address names this computer (where a key may travel over plain http).
bool isLoopback(const QUrl& url);

} // namespace corvane::cli
