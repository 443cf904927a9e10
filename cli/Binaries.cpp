#include "Binaries.h"

#include "Support/Setup/Prerequisites.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace corvane::cli::Binaries {

Lookup lookup(const QString& name, const QMap<QString, QString>& overrides) {
    Lookup result;
    const QString configured = overrides.value(Prerequisites::configKey(name));
    if (!configured.isEmpty()) {
        result.configured = configured;
        const QFileInfo file(configured);
        if (file.isAbsolute() && file.isFile() && file.isExecutable())
            result.path = configured;
        else
            result.missing = QStringLiteral("%1 was not found. The configured path is not executable: %2")
                                 .arg(name, configured);
        return result;
    }
    if (const QString found = QStandardPaths::findExecutable(name); !found.isEmpty())
        result.path = found;
    else
        result.missing = QStringLiteral("%1 was not found.").arg(name);
    return result;
}

Step<QString> find(const QString& name, const QMap<QString, QString>& overrides) {
    const Lookup found = lookup(name, overrides);
    if (found.path)
        return found.configured ? QFileInfo(*found.path).absoluteFilePath() : *found.path;
    QString message = found.missing;
    if (!found.configured && Prerequisites::installCommands().contains(name))
        message += QStringLiteral(" Install it with: %1").arg(Prerequisites::installCommand(name));
    return std::unexpected(ProcessStop::waiting(name, message));
}

} // namespace corvane::cli::Binaries
