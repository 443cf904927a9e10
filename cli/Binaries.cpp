#include "Binaries.h"

#include "Support/Prerequisites.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace corvane::cli::Binaries {

Step<QString> find(const QString& name, const QMap<QString, QString>& overrides) {
    const QString configured = overrides.value(Prerequisites::configKey(name));
    if (!configured.isEmpty()) {
        const QFileInfo file(configured);
        if (file.isAbsolute() && file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
        return std::unexpected(ProcessStop::waiting(
            name, QStringLiteral("%1 was not found. The configured path is not executable: %2")
                      .arg(name, configured)));
    }
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    QString message = QStringLiteral("%1 was not found.").arg(name);
    if (Prerequisites::installCommands().contains(name))
        message += QStringLiteral(" Install it with: %1").arg(Prerequisites::installCommand(name));
    return std::unexpected(ProcessStop::waiting(name, message));
}

} // namespace corvane::cli::Binaries
