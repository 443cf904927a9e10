#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace corvane {

// One entry of "detection" / "watchedApps". Its identity is the bundle prefix.
struct WatchedApp {
    QString name;
    QString bundlePrefix;
    bool enabled = true;
    bool autoRecord = false;

    const QString& id() const { return bundlePrefix; }

    // All four keys.
    QJsonObject toJson() const;
    // "name" and "bundlePrefix" required; "enabled" (true) and "autoRecord" (false) when absent or null.
    static std::expected<WatchedApp, QString> fromJson(const QJsonValue& value);

    bool operator==(const WatchedApp&) const = default;
};

size_t qHash(const WatchedApp& app, size_t seed = 0);

// The "detection" object as the command line tool's effective configuration gives it.
struct DetectionConfig {
    QList<WatchedApp> watchedApps{
        WatchedApp{QStringLiteral("Slack"), QStringLiteral("com.tinyspeck.slackmacgap")}};
    double startDebounceSeconds = 2;
    double endGraceSeconds = 10;
    double promptTimeoutSeconds = 30;

    // Slack alone, 2, 10 and 30 seconds.
    static const DetectionConfig& fallback();

    // Lenient about absence (absent or null takes the default; [] stays empty), strict about shape:
    // one bad entry fails the whole section. The error names the key and the type.
    static std::expected<DetectionConfig, QString> fromJson(const QJsonValue& value);

    bool operator==(const DetectionConfig&) const = default;
};

// What reading and presenting calls needs from the validation reply's config object.
struct ReadingConfig {
    QString ownerName = QStringLiteral("Me");
    QString summaryBackend = QStringLiteral("claude-cli");

    // Only a missing value takes the default; an empty text stays empty.
    static ReadingConfig fromConfig(const QJsonObject& config);

    bool operator==(const ReadingConfig&) const = default;
};

// The result of a successful validation.
struct ValidatedConfig {
    DetectionConfig detection;
    ReadingConfig reading;

    bool operator==(const ValidatedConfig&) const = default;
};

namespace CorvaneConfig {

// The whole config.json as the settings model reads its detection section.
struct File {
    std::optional<DetectionConfig> detection;

    static std::expected<File, QString> decode(const QByteArray& bytes);

    bool operator==(const File&) const = default;
};

} // namespace CorvaneConfig

} // namespace corvane
