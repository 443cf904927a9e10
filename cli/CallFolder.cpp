#include "CallFolder.h"

#include "Support/CorvanePaths.h"

#include <QFileInfo>

namespace corvane::cli::CallFolder {

bool isSafeId(const QString& id) {
    if (id.isEmpty() || id.size() > 128)
        return false;
    for (qsizetype i = 0; i < id.size(); ++i) {
        const char16_t c = id[i].unicode();
        const bool alphanumeric =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (alphanumeric)
            continue;
        if (i > 0 && (c == u'.' || c == u'_' || c == u'-'))
            continue;
        return false;
    }
    return true;
}

std::expected<QString, QString> path(const QString& home, const QString& id) {
    if (!isSafeId(id))
        return std::unexpected(QStringLiteral("\"%1\" is not a call id: a call id is one folder name of "
                                              "letters, digits, dots, underscores and dashes.")
                                   .arg(id.left(200)));
    return home + QStringLiteral("/calls/") + id;
}

std::expected<QString, QString> existingHome() {
    const QString home = CorvanePaths::home();
    if (!QFileInfo(home).isDir())
        return std::unexpected(QStringLiteral("There is no Corvane home at %1.").arg(home));
    return home;
}

} // namespace corvane::cli::CallFolder
