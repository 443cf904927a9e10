#include "Support/Foundation/AtomicFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <mutex>

namespace corvane::AtomicFile {

namespace {
std::mutex injectionMutex;
std::function<bool(const QString&)> injectedFailure;

bool injectedFailureFor(const QString& path) {
    std::lock_guard lock(injectionMutex);
    return injectedFailure && injectedFailure(path);
}
} // namespace

std::expected<void, QString> write(const QString& path, const QByteArray& bytes, Links links) {
    if (links == Links::refuse && QFileInfo(path).isSymLink())
        return std::unexpected(
            QStringLiteral("%1 is a symbolic link, which is left alone").arg(QFileInfo(path).fileName()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(file.errorString());
    // The write lands in a buffer; only the flush tells whether the disk took it, and commit()
    // would rename a short file over the old one without saying so.
    const bool written =
        file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
    if (!written || injectedFailureFor(path)) {
        const QString reason = written || file.errorString().isEmpty()
                                   ? QStringLiteral("No space left on device")
                                   : file.errorString();
        file.cancelWriting();
        return std::unexpected(reason);
    }
    if (!file.commit())
        return std::unexpected(file.errorString());
    return {};
}

ScopedWriteFailure::ScopedWriteFailure(std::function<bool(const QString& path)> fails) {
    std::lock_guard lock(injectionMutex);
    injectedFailure = std::move(fails);
}

ScopedWriteFailure::~ScopedWriteFailure() {
    std::lock_guard lock(injectionMutex);
    injectedFailure = nullptr;
}

} // namespace corvane::AtomicFile
