#include "Platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace corvane {

namespace {

// The freedesktop.org Trash: QFile::moveToTrash puts the item under <trash>/files and writes
// <trash>/info/<name>.trashinfo beside it.
class DesktopTrash final : public Trash {
public:
    std::expected<QString, QString> moveToTrash(const QString& path) override {
        // Without a Trash folder in the data folder, QFile::moveToTrash "succeeds" by moving the
        // item into "files" under the current directory; make sure there is one, and check where
        // the item went.
        const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (home.isEmpty() || !QDir().mkpath(home + QStringLiteral("/Trash")))
            return std::unexpected(QStringLiteral("There is no Trash folder in %1.").arg(home));
        QFile::setPermissions(home + QStringLiteral("/Trash"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile file(path);
        if (!file.moveToTrash())
            return std::unexpected(file.errorString());
        const QString trashed = file.fileName();
        if (QFileInfo(trashed).isRelative()) {
            ::rename(QFile::encodeName(trashed).constData(), QFile::encodeName(path).constData());
            return std::unexpected(QStringLiteral("The Trash could not be found."));
        }
        return trashed;
    }

    std::expected<void, QString> restore(const QString& trashedPath, const QString& to) override {
        const QFileInfo trashed(trashedPath);
        if (!trashed.exists() && !trashed.isSymLink())
            return std::unexpected(QStringLiteral("The item is no longer in the Trash."));
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
            return std::unexpected(
                QStringLiteral("An item named \"%1\" already exists.").arg(QFileInfo(to).fileName()));
        // Never over something that appeared meanwhile (a plain rename would replace an empty folder).
        const QByteArray from = QFile::encodeName(trashedPath);
        const QByteArray target = QFile::encodeName(to);
        int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL)
            result = ::rename(from.constData(), target.constData());
        if (result != 0)
            return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
        const QDir files = trashed.dir();
        if (files.dirName() == QStringLiteral("files")) {
            const QString info = QFileInfo(files.path()).path() + QStringLiteral("/info/") +
                                 trashed.fileName() + QStringLiteral(".trashinfo");
            QFile::remove(info);
        }
        return {};
    }
};

} // namespace

Trash& Trash::system() {
    static DesktopTrash trash;
    return trash;
}

} // namespace corvane
