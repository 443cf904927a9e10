#include "AppModel/ConfigReloader.h"

#include "AppModel/DetectionLoop.h"
#include "AppModel/ModelParts.h"
#include "AppModel/SleepWakeQuit.h"
#include "Pipeline/PipelineRunner.h"
#include "Support/Config/ConfigValidation.h"
#include "Support/Config/ConfigWatcher.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"

#include <QFile>
#include <QPointer>
#include <QThreadPool>

namespace corvane {

ConfigReloader::ConfigReloader(ModelParts& parts) : parts_(parts) {}

ConfigReloader::~ConfigReloader() = default;

void ConfigReloader::watch(std::function<void()> onChange) {
    QPointer<ConfigReloader> self(this);
    watcher_ = std::make_unique<ConfigWatcher>(CorvanePaths::configFile(), [self, onChange] {
        if (self)
            self->reload();
        onChange();
    });
}

void ConfigReloader::publishWatchedApps(const QList<WatchedApp>& apps) {
    detection_.watchedApps = apps;
    watchedApps_ = apps;
    emit watchedAppsChanged();
}

void ConfigReloader::setError(std::optional<QString> error) {
    error_ = std::move(error);
    emit errorChanged();
}

void ConfigReloader::reload() {
    generation_ = QUuid::createUuid();
    const QUuid generation = generation_;
    const auto cli = PipelineRunner::bundledCLI();
    if (!cli) {
        setError(
            L10n::text("The Corvane command line tool is missing from the app bundle. Reinstall Corvane."));
        return;
    }
    QFile file(CorvanePaths::configFile());
    if (!file.open(QIODevice::ReadOnly)) {
        setError(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    auto validate = parts_.services.validate;
    if (!validate)
        validate = [](const QByteArray& candidate, const QString& tool) {
            return CorvaneConfig::validate(candidate, tool);
        };
    QPointer<ConfigReloader> self(this);
    QThreadPool::globalInstance()->start([self, validate, bytes, tool = *cli, generation] {
        auto result = std::make_shared<ValidationResult>(validate(bytes, tool));
        MainThread::post([self, generation, bytes, result] {
            if (self)
                self->take(generation, bytes, *result);
        });
    });
}

void ConfigReloader::take(const QUuid& generation, const QByteArray& validated,
                          const ValidationResult& result) {
    if (generation_ != generation || parts_.lifecycle->isTerminating())
        return;
    QFile file(CorvanePaths::configFile());
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != validated) {
        reload();
        return;
    }
    if (!result) {
        const QString description = CorvaneConfig::describe(result.error());
        Log::error(QStringLiteral("configuration validation failed: ") + description);
        Log::append(QStringLiteral("Configuration validation failed: ") + description + QLatin1Char('\n'),
                    CorvanePaths::logsDirectory() + QStringLiteral("/setup.log"));
        if (const auto* invalid = std::get_if<CorvaneConfig::InvalidConfiguration>(&result.error()))
            setError(invalid->reason);
        else
            setError(L10n::text("The settings could not be validated. Open the setup log for details."));
        return;
    }
    setError(std::nullopt);
    validated_ = true;
    detection_ = result->detection;
    reading_ = result->reading;
    emit readingChanged();
    watchedApps_ = detection_.watchedApps;
    emit watchedAppsChanged();
    parts_.detection->adoptTimingsWhenIdle();
    QStringList names;
    for (const auto& app : detection_.watchedApps) {
        if (app.enabled)
            names << app.name;
    }
    Log::info(QStringLiteral("watching: ") + Log::value(names.join(QStringLiteral(", "))));
    parts_.detection->evaluate();
}

} // namespace corvane
