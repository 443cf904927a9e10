#include "ProcessingSettings.h"

#include "Support/Foundation/JsonReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace corvane::cli {

namespace {

class Reader {
public:
    std::optional<QJsonValue> value(const QJsonObject& object, const QString& path, const char* key,
                                    QJsonValue::Type type, const char* typeName) {
        const QJsonValue found = object.value(QLatin1String(key));
        if (problem || found.isUndefined() || found.isNull())
            return std::nullopt;
        if (found.type() != type) {
            problem = QStringLiteral("The setting %1.%2 must be %3, not %4.")
                          .arg(path, QLatin1String(key), QLatin1String(typeName), jsonTypeName(found));
            return std::nullopt;
        }
        return found;
    }
    std::optional<QString> text(const QJsonObject& object, const QString& path, const char* key) {
        const auto found = value(object, path, key, QJsonValue::String, "a string");
        return found ? std::optional(found->toString()) : std::nullopt;
    }
    std::optional<double> seconds(const QJsonObject& object, const QString& path, const char* key) {
        const auto found = value(object, path, key, QJsonValue::Double, "a number");
        if (!found)
            return std::nullopt;
        const double seconds = found->toDouble();
        if (!std::isfinite(seconds) || seconds <= 0 || seconds > 24 * 3600) {
            problem = QStringLiteral("The setting %1.%2 must be a number of seconds above 0, not %3.")
                          .arg(path, QLatin1String(key))
                          .arg(seconds);
            return std::nullopt;
        }
        return seconds;
    }
    QJsonObject object(const QJsonObject& object, const QString& path, const char* key) {
        const auto found = value(object, path, key, QJsonValue::Object, "an object");
        return found ? found->toObject() : QJsonObject{};
    }

    std::optional<QString> problem;
};

} // namespace

QString ProcessingSettings::defaultDownloadURL() {
    return QStringLiteral("https://huggingface.co/ggerganov/whisper.cpp/resolve/main");
}

std::expected<ProcessingSettings, QString> ProcessingSettings::fromJson(const QJsonObject& document) {
    ProcessingSettings settings;
    Reader read;
    const QJsonObject transcription = read.object(document, QStringLiteral("config"), "transcription");
    const QJsonObject server = read.object(transcription, QStringLiteral("transcription"), "server");
    const QJsonObject local = read.object(transcription, QStringLiteral("transcription"), "local");
    const QJsonObject summary = read.object(document, QStringLiteral("config"), "summary");
    const QString serverPath = QStringLiteral("transcription.server");
    const QString localPath = QStringLiteral("transcription.local");

    if (const auto model = read.text(server, serverPath, "model"); model && !model->isEmpty())
        settings.serverModel = *model;
    if (const auto variable = read.text(server, serverPath, "apiKeyEnv"); variable && !variable->isEmpty()) {
        static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
        if (!name.match(*variable).hasMatch())
            read.problem =
                QStringLiteral("The setting transcription.server.apiKeyEnv must name an environment "
                               "variable, not \"%1\".")
                    .arg(variable->left(80));
        settings.serverKeyVariable = *variable;
    }
    if (const auto seconds = read.seconds(server, serverPath, "timeoutSeconds"))
        settings.serverTimeoutSeconds = *seconds;
    if (const auto url = read.text(local, localPath, "downloadUrl")) {
        const QUrl parsed(*url, QUrl::StrictMode);
        const QString scheme = parsed.scheme().toLower();
        if (!parsed.isValid() || parsed.host().isEmpty() ||
            (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            read.problem =
                QStringLiteral("The setting transcription.local.downloadUrl must be an http or https "
                               "address, not \"%1\".")
                    .arg(url->left(80));
        settings.downloadURL = *url;
    }
    if (const auto sha = read.text(local, localPath, "sha256"); sha && !sha->isEmpty()) {
        static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
        if (!hex.match(*sha).hasMatch())
            read.problem =
                QStringLiteral("The setting transcription.local.sha256 must be 64 hexadecimal digits.");
        settings.modelSha256 = sha->toLower();
    }
    if (const auto seconds = read.seconds(summary, QStringLiteral("summary"), "timeoutSeconds"))
        settings.summaryTimeoutSeconds = *seconds;
    if (read.problem)
        return std::unexpected(*read.problem);
    return settings;
}

std::expected<ProcessingSettings, QString> ProcessingSettings::load(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return ProcessingSettings{};
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("%1 cannot be read: %2.").arg(path, file.errorString()));
    const auto document = JsonReader::document(file.readAll());
    if (!document)
        return std::unexpected(QStringLiteral("%1 cannot be read: %2.").arg(path, document.error()));
    return fromJson(*document);
}

} // namespace corvane::cli
