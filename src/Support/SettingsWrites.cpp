#include "Support/SettingsWrites.h"

#include "Support/L10n.h"
#include "Support/Log.h"
#include "Support/MainThread.h"
#include "Support/SerialQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace corvane::SettingsWrites {

namespace {
SerialQueue& writes() {
    static SerialQueue queue(QStringLiteral("dev.tavlo.corvane.config"));
    return queue;
}

std::expected<void, QString> apply(const QString& path, const Validate& validate, const Edit& edit) {
    QJsonObject document;
    if (QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::unexpected(file.errorString());
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError)
            return std::unexpected(error.errorString());
        if (!parsed.isObject())
            return std::unexpected(notAnObjectText());
        document = parsed.object();
    }
    const QJsonObject before = document;
    if (auto edited = edit(document); !edited)
        return edited;
    if (document == before)
        return {};
    const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Indented);
    if (auto valid = validate(bytes); !valid)
        return valid;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return std::unexpected(QStringLiteral("Could not create the folder of config.json."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return std::unexpected(file.errorString());
    return {};
}
} // namespace

void update(const QString& path, Validate validate, Edit edit, Completion completion) {
    writes().async([=] {
        auto result = apply(path, validate, edit);
        if (!result)
            Log::error(QStringLiteral("config.json was not changed: ") + result.error());
        MainThread::post([completion, result] {
            if (completion)
                completion(result);
        });
    });
}

std::expected<void, QString> validateWithEmbeddedCLI(const QByteArray&) {
    return {};
}

void set(const QJsonValue& value, const QStringList& path, QJsonObject& document) {
    if (path.isEmpty())
        return;
    if (path.size() == 1) {
        document.insert(path.first(), value);
        return;
    }
    QJsonObject inner = document.value(path.first()).toObject();
    set(value, path.mid(1), inner);
    document.insert(path.first(), inner);
}

void remove(const QStringList& path, QJsonObject& document) {
    if (path.isEmpty())
        return;
    if (path.size() == 1) {
        document.remove(path.first());
        return;
    }
    const QJsonValue first = document.value(path.first());
    if (!first.isObject())
        return;
    QJsonObject inner = first.toObject();
    remove(path.mid(1), inner);
    document.insert(path.first(), inner);
}

QJsonObject entry(const WatchedApp& app) {
    return app.toJson();
}

std::expected<void, QString> changeWatchedApps(QJsonObject& document, const QList<WatchedApp>& whenAbsent,
                                               const std::function<void(QJsonArray&)>& edit) {
    QJsonObject detection = document.value(QLatin1String("detection")).toObject();
    const QJsonValue listed = detection.value(QLatin1String("watchedApps"));
    QJsonArray entries;
    bool usable = listed.isArray();
    for (const auto& element : listed.toArray())
        usable = usable && element.isObject();
    if (usable) {
        entries = listed.toArray();
    } else {
        for (const auto& app : whenAbsent)
            entries.append(entry(app));
    }
    edit(entries);
    detection.insert(QStringLiteral("watchedApps"), entries);
    document.insert(QStringLiteral("detection"), detection);
    return {};
}

std::expected<void, QString> changeWatchedApp(const QString& bundlePrefix, QJsonObject& document,
                                              const QList<WatchedApp>& whenAbsent,
                                              const std::function<void(QJsonObject&)>& edit) {
    QJsonObject copy = document;
    bool found = false;
    changeWatchedApps(copy, whenAbsent, [&](QJsonArray& entries) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QJsonObject object = entries[i].toObject();
            if (object.value(QLatin1String("bundlePrefix")) == QJsonValue(bundlePrefix)) {
                edit(object);
                entries[i] = object;
                found = true;
                return;
            }
        }
    });
    if (!found)
        return std::unexpected(
            L10n::text("%@ is not in the watched apps list.").replace(QLatin1String("%@"), bundlePrefix));
    document = copy;
    return {};
}

QString notAnObjectText() {
    return L10n::text("config.json must contain a JSON object.");
}

} // namespace corvane::SettingsWrites
