#include "Support/Foundation/CorvanePaths.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace corvane::CorvanePaths {

namespace {
// Resolves every symbolic link along the path, also links whose target does not exist yet (a
// link to a home that has not been created), and removes "." and "..".
QString resolved(const QString& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path pending = fs::absolute(fs::path(path.toStdString()), error);
    if (error)
        return QDir::cleanPath(path);
    fs::path result = "/";
    int linksFollowed = 0;
    std::vector<fs::path> parts(pending.begin(), pending.end());
    std::reverse(parts.begin(), parts.end());
    while (!parts.empty()) {
        const fs::path part = parts.back();
        parts.pop_back();
        if (part == "/" || part == "." || part.empty())
            continue;
        if (part == "..") {
            result = result.parent_path();
            continue;
        }
        const fs::path candidate = result / part;
        if (fs::is_symlink(fs::symlink_status(candidate, error)) && ++linksFollowed < 40) {
            const fs::path target = fs::read_symlink(candidate, error);
            if (!error) {
                std::vector<fs::path> targetParts(target.begin(), target.end());
                for (auto it = targetParts.rbegin(); it != targetParts.rend(); ++it)
                    parts.push_back(*it);
                if (target.is_absolute())
                    result = "/";
                continue;
            }
        }
        result = candidate;
    }
    return QDir::cleanPath(QString::fromStdString(result.string()));
}
} // namespace

QString defaultHome() {
    static const QString path = QDir::homePath() + QStringLiteral("/Corvane");
    return path;
}

QString home() {
    const QByteArray value = qgetenv("CORVANE_HOME");
    if (!value.isEmpty())
        return QString::fromLocal8Bit(value);
    return defaultHome();
}

void ensureDirectories() {
    const QString root = home();
    QDir().mkpath(root + QStringLiteral("/calls"));
    QDir().mkpath(root + QStringLiteral("/logs"));
}

bool homeIsRelocated() {
    return resolved(home()) != resolved(defaultHome());
}

QString callsDirectory() {
    return home() + QStringLiteral("/calls");
}

QString searchIndexFile() {
    return home() + QStringLiteral("/cache/transcript-index");
}

QString logsDirectory() {
    return home() + QStringLiteral("/logs");
}

QString configFile() {
    return home() + QStringLiteral("/config.json");
}

QString modelsDirectory() {
    return home() + QStringLiteral("/models");
}

QString applicationDataDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tavlo/Corvane");
}

} // namespace corvane::CorvanePaths
