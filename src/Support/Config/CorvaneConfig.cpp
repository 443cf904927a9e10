#include "Support/Config/CorvaneConfig.h"

#include "Support/Foundation/JsonReader.h"

#include <QHashFunctions>

namespace corvane {

namespace {
std::expected<WatchedApp, QString> readWatchedApp(const QJsonValue& value, const QString& path) {
    auto object = JsonReader::object(value, path);
    if (!object)
        return std::unexpected(object.error());
    JsonReader reader(*object, path);
    WatchedApp app;
    app.name = reader.string("name");
    app.bundlePrefix = reader.string("bundlePrefix");
    app.enabled = reader.boolean("enabled", true);
    app.autoRecord = reader.boolean("autoRecord", false);
    return reader.result(std::move(app));
}

std::expected<DetectionConfig, QString> readDetection(const QJsonValue& value, const QString& path) {
    auto object = JsonReader::object(value, path);
    if (!object)
        return std::unexpected(object.error());
    JsonReader reader(*object, path);
    DetectionConfig config;
    if (const auto entries = reader.optionalArray("watchedApps")) {
        config.watchedApps.clear();
        for (qsizetype i = 0; i < entries->size(); ++i) {
            const QString entryPath = reader.pathOf(QStringLiteral("watchedApps[%1]").arg(i));
            auto app = readWatchedApp(entries->at(i), entryPath);
            if (!app)
                return std::unexpected(app.error());
            config.watchedApps.append(std::move(*app));
        }
    }
    config.startDebounceSeconds = reader.number("startDebounceSeconds", config.startDebounceSeconds);
    config.endGraceSeconds = reader.number("endGraceSeconds", config.endGraceSeconds);
    config.promptTimeoutSeconds = reader.number("promptTimeoutSeconds", config.promptTimeoutSeconds);
    return reader.result(std::move(config));
}
} // namespace

QJsonObject WatchedApp::toJson() const {
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("bundlePrefix"), bundlePrefix},
                       {QStringLiteral("enabled"), enabled},
                       {QStringLiteral("autoRecord"), autoRecord}};
}

std::expected<WatchedApp, QString> WatchedApp::fromJson(const QJsonValue& value) {
    return readWatchedApp(value, {});
}

size_t qHash(const WatchedApp& app, size_t seed) {
    return qHashMulti(seed, app.name, app.bundlePrefix, app.enabled, app.autoRecord);
}

const DetectionConfig& DetectionConfig::fallback() {
    static const DetectionConfig defaults;
    return defaults;
}

std::expected<DetectionConfig, QString> DetectionConfig::fromJson(const QJsonValue& value) {
    return readDetection(value, {});
}

ReadingConfig ReadingConfig::fromConfig(const QJsonObject& config) {
    // The reply is the tool's own effective configuration; a value of another type counts as missing.
    ReadingConfig reading;
    if (const auto owner = config.value(QLatin1String("ownerName")); owner.isString())
        reading.ownerName = owner.toString();
    const auto backend = config.value(QLatin1String("summary")).toObject().value(QLatin1String("backend"));
    if (backend.isString())
        reading.summaryBackend = backend.toString();
    return reading;
}

namespace CorvaneConfig {

std::expected<File, QString> File::decode(const QByteArray& bytes) {
    auto object = JsonReader::document(bytes);
    if (!object)
        return std::unexpected(object.error());
    File file;
    const QJsonValue detection = object->value(QLatin1String("detection"));
    if (detection.isUndefined() || detection.isNull())
        return file;
    auto config = readDetection(detection, QStringLiteral("detection"));
    if (!config)
        return std::unexpected(config.error());
    file.detection = std::move(*config);
    return file;
}

} // namespace CorvaneConfig

} // namespace corvane
