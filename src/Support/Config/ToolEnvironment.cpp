#include "Support/Config/ToolEnvironment.h"

#include "Support/Foundation/CorvanePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <mutex>

namespace corvane::ToolEnvironment {

namespace {

std::mutex providerMutex;
SummaryKeyProvider& provider() {
    static SummaryKeyProvider stored;
    return stored;
}

// The tool must work on the application's home, whatever the user's shell says.
void insertHome(QProcessEnvironment& environment) {
    environment.insert(QStringLiteral("CORVANE_HOME"), QFileInfo(CorvanePaths::home()).absoluteFilePath());
}

} // namespace

std::optional<QString> bundledCLI() {
    const QString override = qEnvironmentVariable("CORVANE_CLI");
    if (!override.isEmpty())
        return override;
    if (!QCoreApplication::instance())
        return std::nullopt;
    return bundledCLI(QCoreApplication::applicationDirPath());
}

std::optional<QString> bundledCLI(const QString& applicationDirectory) {
    const QString override = qEnvironmentVariable("CORVANE_CLI");
    if (!override.isEmpty())
        return override;
    if (applicationDirectory.isEmpty())
        return std::nullopt;
    const QFileInfo beside(QDir(applicationDirectory).filePath(QStringLiteral("corvane")));
    if (!beside.isFile())
        return std::nullopt;
    return beside.filePath();
}

QStringList environment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = QDir::homePath();
    const QStringList path{
        environment.contains(QStringLiteral("PATH")) ? environment.value(QStringLiteral("PATH"))
                                                     : QStringLiteral("/usr/bin:/bin"),
        QStringLiteral("/opt/homebrew/bin"),
        QStringLiteral("/usr/local/bin"),
        home + QStringLiteral("/.local/bin"),
        home + QStringLiteral("/.bun/bin"),
    };
    environment.insert(QStringLiteral("PATH"), path.join(QLatin1Char(':')));
    SummaryKeyProvider keys;
    {
        std::lock_guard lock(providerMutex);
        keys = provider();
    }
    if (keys)
        for (const auto& [name, value] : keys())
            environment.insert(name, value);
    insertHome(environment);
    return environment.toStringList();
}

QStringList applicationEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    insertHome(environment);
    return environment.toStringList();
}

void setSummaryKeyProvider(SummaryKeyProvider keys) {
    std::lock_guard lock(providerMutex);
    provider() = std::move(keys);
}

} // namespace corvane::ToolEnvironment
