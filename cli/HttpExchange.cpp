#include "HttpExchange.h"

#include "HttpGet.h"
#include "StopSignal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

namespace corvane::cli::Http {

QByteArray Reply::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

std::expected<Reply, Failure> exchange(Request request) {
    QNetworkAccessManager manager;
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // A request that carries a key never follows a redirect, so the key cannot travel on to
    // another host; a download (no key) may, as model hosts hand files to their CDNs.
    bool carriesKey = false;
    for (const auto& [name, value] : request.headers)
        carriesKey = carriesKey || name.compare("Authorization", Qt::CaseInsensitive) == 0 ||
                     name.compare("x-api-key", Qt::CaseInsensitive) == 0;
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                carriesKey ? QNetworkRequest::ManualRedirectPolicy
                                           : QNetworkRequest::NoLessSafeRedirectPolicy);

    std::unique_ptr<QHttpMultiPart> multipart(request.multipart);
    QNetworkReply* reply = multipart
                               ? manager.sendCustomRequest(networkRequest, request.verb, multipart.get())
                               : manager.sendCustomRequest(networkRequest, request.verb, request.body);
    std::unique_ptr<QNetworkReply> owned(reply);

    QEventLoop loop;
    std::optional<Failure> failure;
    auto fail = [&](Failure::Kind kind, QString description) {
        if (!failure)
            failure = Failure{kind, std::move(description)};
        reply->abort();
    };

    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(int(request.idleSeconds * 1000));
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
        fail(Failure::Kind::timedOut, QStringLiteral("no answer within %1 seconds").arg(request.idleSeconds));
    });
    idle.start();
    QObject::connect(reply, &QNetworkReply::uploadProgress, &idle, [&](qint64, qint64) { idle.start(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        idle.start();
        if (request.onProgress)
            request.onProgress(received, total);
    });
    bool headersSeen = false;
    const auto headersArrived = [&] {
        if (headersSeen)
            return true;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return true;
        headersSeen = true;
        if (request.onHeaders && !request.onHeaders(status.toInt(), reply->rawHeaderPairs())) {
            fail(Failure::Kind::interrupted, {});
            return false;
        }
        return true;
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] { headersArrived(); });
    if (request.onData)
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            if (!failure && headersArrived() && !request.onData(reply->readAll()))
                fail(Failure::Kind::interrupted, {});
        });

    QSocketNotifier stop(StopSignal::descriptor(), QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &loop,
                     [&] { fail(Failure::Kind::interrupted, QStringLiteral("stopped")); });
    if (StopSignal::requested())
        return std::unexpected(Failure{Failure::Kind::interrupted, QStringLiteral("stopped")});

    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();

    if (failure)
        return std::unexpected(*failure);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below the HTTP ones are the network's: refused, reset, cut off mid-body.
    if (!status.isValid() ||
        (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied))
        return std::unexpected(Failure{Failure::Kind::unreachable, reply->errorString()});
    if (!headersArrived())
        return std::unexpected(*failure);
    Reply result;
    result.status = status.toInt();
    if (request.onData) {
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && !request.onData(rest))
            return std::unexpected(Failure{Failure::Kind::interrupted, {}});
    } else {
        result.body = reply->readAll();
    }
    result.headers = reply->rawHeaderPairs();
    return result;
}

bool keyMayTravelTo(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    return isLoopback(url);
}

QString replyMessage(const QByteArray& body, const std::optional<QByteArray>& secret) {
    QString message;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue error = object.value(QLatin1String("error"));
    if (error.isObject())
        message = error.toObject().value(QLatin1String("message")).toString();
    else if (error.isString())
        message = error.toString();
    else if (object.value(QLatin1String("message")).isString())
        message = object.value(QLatin1String("message")).toString();
    if (message.isEmpty())
        message = QString::fromUtf8(body.left(400)).simplified();
    if (secret && !secret->isEmpty())
        message.replace(QString::fromUtf8(*secret), QStringLiteral("[key]"));
    if (message.size() > 200)
        message = message.left(199) + QChar(0x2026);
    return message;
}

} // namespace corvane::cli::Http
