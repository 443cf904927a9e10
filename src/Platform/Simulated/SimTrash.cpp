#include "Platform/Simulated/SimTrash.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {

SimTrash::SimTrash(QString folder) : folder_(std::move(folder)) {
    QDir().mkpath(folder_);
}

std::expected<QString, QString> SimTrash::moveToTrash(const QString& path) {
    if (auto message = std::exchange(failMove_, std::nullopt))
        return std::unexpected(*message);
    if (!QFileInfo::exists(path))
        return std::unexpected(QStringLiteral("No such file or directory"));
    const QString name = QFileInfo(path).fileName();
    QString target = folder_ + QLatin1Char('/') + name;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = folder_ + QLatin1Char('/') + name + QLatin1Char(' ') + QString::number(n);
    if (!QDir().rename(path, target))
        return std::unexpected(QStringLiteral("The item could not be moved"));
    return target;
}

std::expected<void, QString> SimTrash::restore(const QString& trashedPath, const QString& to) {
    if (auto message = std::exchange(failRestore_, std::nullopt))
        return std::unexpected(*message);
    if (QFileInfo::exists(to))
        return std::unexpected(QStringLiteral("File exists"));
    if (!QDir().rename(trashedPath, to))
        return std::unexpected(QStringLiteral("The item could not be moved back"));
    return {};
}

} // namespace corvane
