#include "ProcessingLock.h"

#include "Output.h"

#include "Store/CallFolder.h"
#include "Support/Foundation/Clock.h"
#include "Support/Locks/LockOwner.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace corvane::cli {

namespace {
enum class Created { yes, exists, failed };

Created createExclusively(const QString& path, const QByteArray& contents, int& error) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
        return error == EEXIST ? Created::exists : Created::failed;
    }
    const bool written = ::write(fd, contents.constData(), std::size_t(contents.size())) == contents.size();
    error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(name.constData());
        return Created::failed;
    }
    return Created::yes;
}
} // namespace

std::expected<std::unique_ptr<ProcessingLock>, ProcessingLock::Refused>
ProcessingLock::acquire(const QString& directory) {
    const QString path = directory + QLatin1Char('/') + QLatin1String(CallFolder::processingLock);
    const QByteArray contents = ProcessIdentity::current().encode();
    // Two rounds: the second after a left-over lock was removed.
    for (int round = 0; round < 2; ++round) {
        int error = 0;
        switch (createExclusively(path, contents, error)) {
        case Created::yes:
            return std::unique_ptr<ProcessingLock>(new ProcessingLock(path, contents));
        case Created::failed:
            return std::unexpected(
                Refused{Refusal::unwritable, QStringLiteral("%1 cannot be written: %2.")
                                                 .arg(path, QString::fromLocal8Bit(std::strerror(error)))});
        case Created::exists:
            break;
        }
        const bool stale =
            LockFile::judge(path, LockFile::lookup(), Clock::system().now()) == OwnerState::stale;
        if (!stale || round > 0)
            return std::unexpected(Refused{
                Refusal::held, QStringLiteral("Another process is already working on %1.").arg(directory)});
        Output::note(QStringLiteral("Removed the left-over %1 of a run that is gone.").arg(path));
        QFile::remove(path);
    }
    return std::unexpected(Refused{Refusal::held, {}});
}

ProcessingLock::~ProcessingLock() {
    QFile file(path_);
    if (file.open(QIODevice::ReadOnly) && file.read(LockFile::maximumSize) == contents_) {
        file.close();
        QFile::remove(path_);
    }
}

} // namespace corvane::cli
