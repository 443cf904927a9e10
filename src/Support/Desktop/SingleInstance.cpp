#include "Support/Desktop/SingleInstance.h"

#include "Platform/PeerCredentials.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane::SingleInstance {

namespace {
const QString scheme = QStringLiteral("corvane");

std::optional<QUrl> link(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != scheme)
        return std::nullopt;
    return url;
}
} // namespace

QString socketFolder(const QString& runtimeDirectory, const QString& tempDirectory, qint64 userId) {
    if (!runtimeDirectory.isEmpty())
        return QDir(runtimeDirectory).filePath(QStringLiteral("corvane"));
    return QDir(tempDirectory).filePath(QStringLiteral("corvane-%1").arg(userId));
}

QString socketPath(const QString& folder, const QString& canonicalHomePath) {
    const QByteArray digest =
        QCryptographicHash::hash(canonicalHomePath.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(folder).filePath(QString::fromLatin1(digest.left(16)) + QStringLiteral(".socket"));
}

QString canonicalHome(const QString& home) {
    const QString canonical = QFileInfo(home).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(home).absolutePath()) : canonical;
}

std::expected<void, QString> prepareFolder(const QString& folder, qint64 userId) {
    QFileInfo info(folder);
    if (!info.exists() && !QDir().mkpath(folder))
        return std::unexpected(QStringLiteral("cannot create ") + folder);
    info = QFileInfo(folder);
    if (info.isSymLink() || !info.isDir())
        return std::unexpected(folder + QStringLiteral(" is not a folder"));
    if (qint64(info.ownerId()) != userId)
        return std::unexpected(folder + QStringLiteral(" belongs to another user"));
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if ((info.permissions() & others) && !QFile::setPermissions(folder, ownerOnly))
        return std::unexpected(QStringLiteral("cannot make ") + folder + QStringLiteral(" private"));
    return {};
}

QList<QUrl> linksIn(const QStringList& arguments) {
    QList<QUrl> links;
    for (const QString& argument : arguments) {
        if (const auto url = link(argument))
            links << *url;
    }
    return links;
}

std::expected<QByteArray, QString> encode(const Message& message) {
    QJsonArray urls;
    for (const QUrl& url : message.urls)
        urls.append(url.toString(QUrl::FullyEncoded));
    const QByteArray line =
        QJsonDocument(QJsonObject{{QStringLiteral("urls"), urls},
                                  {QStringLiteral("activationToken"), message.activationToken}})
            .toJson(QJsonDocument::Compact) +
        '\n';
    if (line.size() > maxMessageBytes)
        return std::unexpected(QStringLiteral("the links are longer than %1 bytes").arg(maxMessageBytes));
    return line;
}

QString socketFolder() {
    return socketFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(),
                        PeerCredentials::currentUserId());
}

std::expected<Received, QString> decode(const QByteArray& line) {
    if (line.size() > maxMessageBytes)
        return std::unexpected(QStringLiteral("a message longer than %1 bytes").arg(maxMessageBytes));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(QStringLiteral("a message that is not a JSON object"));
    const QJsonObject object = document.object();
    const QJsonValue urls = object.value(QStringLiteral("urls"));
    const QJsonValue token = object.value(QStringLiteral("activationToken"));
    if (!urls.isArray() || !(token.isString() || token.isUndefined() || token.isNull()))
        return std::unexpected(QStringLiteral("a message without a list of links"));
    Received received;
    received.message.activationToken = token.toString();
    for (const QJsonValue& value : urls.toArray()) {
        if (!value.isString())
            return std::unexpected(QStringLiteral("a message with a link that is not a text"));
        if (const auto url = link(value.toString()))
            received.message.urls << *url;
        else
            ++received.droppedLinks;
    }
    return received;
}

bool peerIsTrusted(std::optional<qint64> peerUserId, qint64 userId) {
    return peerUserId && *peerUserId == userId;
}

} // namespace corvane::SingleInstance
