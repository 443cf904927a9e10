#include "Platform/FolderFiles.h"
#include "Platform/Linux/StatStamp.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {
std::optional<FileStamp> stampAt(int folder, const char* name) {
    struct stat info {};
    if (::fstatat(folder, name, &info, 0) != 0)
        return std::nullopt;
    return stampOf(info);
}

// Reads an open descriptor to its end and closes it.
std::optional<QByteArray> readAndClose(int fd) {
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    QByteArray bytes;
    bool ok = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    if (ok) {
        // The size is a hint: a file that grows meanwhile is read on to its end.
        qsizetype filled = 0;
        bytes.resize(std::max<qsizetype>(qsizetype(info.st_size), 0) + 1);
        const bool regular = S_ISREG(info.st_mode);
        while (true) {
            if (filled == bytes.size())
                bytes.resize(bytes.size() * 2);
            const qsizetype asked = bytes.size() - filled;
            const ssize_t got = ::read(fd, bytes.data() + filled, size_t(asked));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            filled += got;
            // A regular file gives less than asked only at its end: no read just to hear so.
            if (regular && got < asked)
                break;
        }
        bytes.truncate(filled);
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return bytes;
}
} // namespace

FolderFiles::FolderFiles(const QString& folder)
    : folder_(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

FolderFiles::~FolderFiles() {
    if (folder_ >= 0)
        ::close(folder_);
}

std::optional<FileStamp> FolderFiles::ownStamp() const {
    struct stat info {};
    if (folder_ < 0 || ::fstat(folder_, &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

std::optional<FileStamp> FolderFiles::stamp(const char* name) const {
    if (folder_ < 0)
        return std::nullopt;
    return stampAt(folder_, name);
}

std::optional<QByteArray> FolderFiles::read(const char* name) const {
    if (folder_ < 0)
        return std::nullopt;
    return readAndClose(::openat(folder_, name, O_RDONLY | O_CLOEXEC));
}

std::optional<QByteArray> readWholeFile(const QString& path) {
    return readAndClose(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
}

} // namespace corvane
