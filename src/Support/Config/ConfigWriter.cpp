#include "Support/Config/ConfigWriter.h"

#include "Support/Config/ConfigWriteStatus.h"
#include "Support/Foundation/AtomicFile.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"
#include "Support/Foundation/SerialQueue.h"
#include "Support/Foundation/Timestamps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <optional>

namespace corvane::CorvaneConfig {

namespace {

constexpr int attempts = 4;

SystemError fileError(const QString& text) {
    return SystemError{SystemError::Kind::file, text};
}

// The file's bytes, or none when there is no file.
std::expected<std::optional<QByteArray>, Error> readBytes(const QString& path) {
    QFile file(path);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(fileError(file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(fileError(file.errorString()));
    return bytes;
}

std::expected<QJsonObject, Error> parse(const std::optional<QByteArray>& bytes) {
    if (!bytes)
        return QJsonObject{};
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(SystemError{SystemError::Kind::json,
                                           QStringLiteral("config.json is not valid JSON: %1 at offset %2")
                                               .arg(parseError.errorString())
                                               .arg(parseError.offset)});
    if (!document.isObject())
        return std::unexpected(WriteError::notAnObject());
    return document.object();
}

Result write(const QString& path, const QByteArray& bytes) {
    const QString directory = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(directory))
        return std::unexpected(fileError(QStringLiteral("Could not create the folder ") + directory));
    // A config.json kept elsewhere behind a link is the user's choice; its target is replaced.
    if (auto written = AtomicFile::write(path, bytes, AtomicFile::Links::follow); !written)
        return std::unexpected(fileError(written.error()));
    return {};
}

QString setupLog() {
    return CorvanePaths::logsDirectory() + QStringLiteral("/setup.log");
}

} // namespace

SerialQueue& writes() {
    static SerialQueue* queue = new SerialQueue(QStringLiteral("dev.tavlo.corvane.config"));
    return *queue;
}

QByteArray serialize(const QJsonObject& document) {
    // QJsonObject keeps its keys sorted, and Qt never escapes "/".
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

Result applyUpdate(const QString& path, const Validator& validate, const Change& change) {
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        auto first = readBytes(path);
        if (!first)
            return std::unexpected(first.error());
        auto original = parse(*first);
        if (!original)
            return std::unexpected(original.error());
        QJsonObject working = *original;
        if (auto changed = change(working); !changed)
            return changed;
        if (working == *original)
            return {};

        const QByteArray bytes = serialize(working);
        if (auto valid = validate(bytes); !valid)
            return valid;

        auto second = readBytes(path);
        if (!second)
            return std::unexpected(second.error());
        if (*second == *first)
            return write(path, bytes);
        // Another writer came between: start over from its content.
    }
    return std::unexpected(WriteError::changedTooOften());
}

void update(const QString& path, Validator validate, Change change, WriteCompletion completion) {
    writes().async([path, validate = std::move(validate), change = std::move(change),
                    completion = std::move(completion)] {
        const Result result = applyUpdate(path, validate, change);
        if (!result) {
            const QString description = describe(result.error());
            Log::error(QStringLiteral("config.json was not changed: ") + Log::value(description));
            Log::append(Timestamps::string(std::chrono::system_clock::now()) +
                            QStringLiteral(" config.json was not changed: ") + description +
                            QLatin1Char('\n'),
                        setupLog());
        }
        MainThread::post([result, completion] {
            ConfigWriteStatus::shared().record(result);
            if (completion)
                completion(result);
        });
    });
}

void set(const QJsonValue& value, const QStringList& keyPath, QJsonObject& document) {
    if (keyPath.isEmpty())
        return;
    if (keyPath.size() == 1) {
        document.insert(keyPath.first(), value);
        return;
    }
    QJsonObject inner = document.value(keyPath.first()).toObject(); // a non-object gives {}
    set(value, keyPath.mid(1), inner);
    document.insert(keyPath.first(), inner);
}

void remove(const QStringList& keyPath, QJsonObject& document) {
    if (keyPath.isEmpty())
        return;
    if (keyPath.size() == 1) {
        document.remove(keyPath.first());
        return;
    }
    const QJsonValue step = document.value(keyPath.first());
    if (!step.isObject())
        return;
    QJsonObject inner = step.toObject();
    remove(keyPath.mid(1), inner);
    document.insert(keyPath.first(), inner);
}

QJsonObject entry(const WatchedApp& app) {
    return app.toJson();
}

Result changeWatchedApps(QJsonObject& document, const QList<WatchedApp>& whenAbsent,
                         const std::function<Result(QJsonArray& entries)>& edit) {
    QJsonObject detection = document.value(QLatin1String("detection")).toObject();
    const QJsonValue listed = detection.value(QLatin1String("watchedApps"));
    bool usable = listed.isArray();
    for (const QJsonValue& element : listed.toArray())
        usable = usable && element.isObject();
    QJsonArray entries;
    if (usable)
        entries = listed.toArray();
    else
        for (const WatchedApp& app : whenAbsent)
            entries.append(entry(app));
    if (auto edited = edit(entries); !edited)
        return edited;
    detection.insert(QStringLiteral("watchedApps"), entries);
    document.insert(QStringLiteral("detection"), detection);
    return {};
}

Result changeWatchedApp(const QString& bundlePrefix, QJsonObject& document,
                        const QList<WatchedApp>& whenAbsent,
                        const std::function<void(QJsonObject& entry)>& edit) {
    return changeWatchedApps(document, whenAbsent, [&](QJsonArray& entries) -> Result {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QJsonObject object = entries.at(i).toObject();
            const QJsonValue prefix = object.value(QLatin1String("bundlePrefix"));
            if (prefix.isString() && prefix.toString() == bundlePrefix) {
                edit(object);
                entries.replace(i, object);
                return {};
            }
        }
        return std::unexpected(WriteError::unknownApp(bundlePrefix));
    });
}

void setAutoRecord(bool autoRecord, const QString& bundlePrefix, const QList<WatchedApp>& whenAbsent,
                   const QString& path, Validator validate, WriteCompletion completion) {
    update(
        path, std::move(validate),
        [=](QJsonObject& document) {
            return changeWatchedApp(bundlePrefix, document, whenAbsent, [autoRecord](QJsonObject& app) {
                app.insert(QStringLiteral("autoRecord"), autoRecord);
            });
        },
        std::move(completion));
}

void setSummaryBackend(const QString& backend, const QString& path, Validator validate,
                       WriteCompletion completion) {
    update(
        path, std::move(validate),
        [backend](QJsonObject& document) -> Result {
            set(backend, {QStringLiteral("summary"), QStringLiteral("backend")}, document);
            return {};
        },
        std::move(completion));
}

void setBinary(const QString& name, const QString& executablePath, const QString& path, Validator validate,
               WriteCompletion completion) {
    update(
        path, std::move(validate),
        [name, executablePath](QJsonObject& document) -> Result {
            set(executablePath, {QStringLiteral("binaries"), name}, document);
            return {};
        },
        std::move(completion));
}

} // namespace corvane::CorvaneConfig
