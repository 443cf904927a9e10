#pragma once

#include "Support/Config/ConfigError.h"
#include "Support/Config/CorvaneConfig.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class ConfigWatcher;
struct ModelParts;

// Reads config.json whenever it may have changed, has the tool judge it off the main thread and
// adopts only the newest answer for the bytes the file still holds. A rejected file keeps the last
// good configuration and publishes why it was rejected.
class ConfigReloader : public QObject {
    Q_OBJECT

public:
    explicit ConfigReloader(ModelParts& parts);
    ~ConfigReloader() override;

    // Starts one reload; a result for an older reload is dropped.
    void reload();
    // Reloads on every change of the file; onChange runs after each reload has started.
    void watch(std::function<void()> onChange);

    bool validated() const { return validated_; }
    const std::optional<QString>& error() const { return error_; }
    const ReadingConfig& reading() const { return reading_; }
    const DetectionConfig& detection() const { return detection_; }
    const QList<WatchedApp>& watchedApps() const { return watchedApps_; }
    // The call prompt's "Always take notes" marks the app before the file is written.
    void publishWatchedApps(const QList<WatchedApp>& apps);

signals:
    void errorChanged();
    void readingChanged();
    void watchedAppsChanged();

private:
    friend class AppModelTestProbe;
    using ValidationResult = std::expected<ValidatedConfig, CorvaneConfig::Error>;

    void take(const QUuid& generation, const QByteArray& validated, const ValidationResult& result);
    void setError(std::optional<QString> error);

    ModelParts& parts_;
    std::unique_ptr<ConfigWatcher> watcher_;
    QUuid generation_ = QUuid::createUuid();
    bool validated_ = false;
    std::optional<QString> error_;
    DetectionConfig detection_ = DetectionConfig::fallback();
    ReadingConfig reading_;
    QList<WatchedApp> watchedApps_;
};

} // namespace corvane
