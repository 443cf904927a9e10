#include "HttpGet.h"

#include "StopSignal.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSocketNotifier>
#include <QTimer>

namespace corvane::cli {

std::expected<HttpReply, HttpFailure>
httpGet(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers, int timeoutMs) {
    if (StopSignal::requested())
        return std::unexpected(HttpFailure{QStringLiteral("stopped"), true});
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = network.get(request);

    QEventLoop loop;
    bool stopped = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QSocketNotifier stop(StopSignal::descriptor(), QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &loop, [&] {
        stopped = true;
        loop.quit();
    });
    loop.exec();
    if (stopped || StopSignal::requested()) {
        reply->abort();
        delete reply;
        return std::unexpected(HttpFailure{QStringLiteral("stopped"), true});
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    HttpReply result{status, reply->readAll()};
    const QString error = reply->errorString();
    const bool answered = status > 0;
    delete reply;
    if (!answered)
        return std::unexpected(HttpFailure{error, false});
    return result;
}

bool isLoopback(const QUrl& url) {
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace corvane::cli
