#include "CallMetaFile.h"

#include "Store/CallFolder.h"
#include "Support/Foundation/AtomicFile.h"
#include "Support/Foundation/JsonReader.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace corvane::cli {

std::expected<CallMetaFile, QString> CallMetaFile::open(const QString& folder) {
    CallMetaFile file;
    file.path_ = folder + QLatin1Char('/') + QLatin1String(CallFolder::meta);
    QFile input(file.path_);
    if (QFileInfo(file.path_).isSymLink())
        return std::unexpected(
            QStringLiteral("%1 is a symbolic link, which is left alone; the call is not processed.")
                .arg(file.path_));
    if (!input.exists())
        return std::unexpected(QStringLiteral("There is no call at %1.").arg(folder));
    if (!input.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("%1 cannot be read: %2.").arg(file.path_, input.errorString()));
    const auto object = JsonReader::document(input.read(16 * 1024 * 1024));
    if (!object)
        return std::unexpected(QStringLiteral("%1 cannot be read: %2.").arg(file.path_, object.error()));
    auto meta = CallMeta::fromJson(*object);
    if (!meta)
        return std::unexpected(QStringLiteral("%1 cannot be read: %2.").arg(file.path_, meta.error()));
    file.object_ = *object;
    file.meta_ = *meta;
    return file;
}

std::expected<void, QString> CallMetaFile::save() {
    if (auto written = AtomicFile::write(path_, QJsonDocument(object_).toJson(QJsonDocument::Indented));
        !written)
        return std::unexpected(QStringLiteral("%1 cannot be written: %2.").arg(path_, written.error()));
    if (auto meta = CallMeta::fromJson(object_))
        meta_ = *meta;
    return {};
}

} // namespace corvane::cli
