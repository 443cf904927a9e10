#include "CallHome.h"

#include "Store/CallFolder.h"
#include "Support/Foundation/CorvanePaths.h"

#include <QFileInfo>

namespace corvane::cli::CallHome {

QString callsDirectory(const QString& home) {
    return home + QLatin1Char('/') + QLatin1String(CallFolder::callsFolder);
}

std::expected<QString, QString> callPath(const QString& home, const QString& id) {
    return CallFolder::path(callsDirectory(home), id);
}

std::expected<QString, QString> existingHome() {
    const QString home = CorvanePaths::home();
    if (!QFileInfo(home).isDir())
        return std::unexpected(QStringLiteral("There is no Corvane home at %1.").arg(home));
    return home;
}

} // namespace corvane::cli::CallHome
