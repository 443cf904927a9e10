#include "Platform/FileStamp.h"
#include "Platform/Linux/StatStamp.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

Date FileStamp::modified() const {
    return Date{} + std::chrono::duration_cast<Date::duration>(std::chrono::nanoseconds(modifiedNanos));
}

Date FileStamp::lastTouched() const {
    return Date{} + std::chrono::duration_cast<Date::duration>(
                        std::chrono::nanoseconds(std::max(modifiedNanos, changedNanos)));
}

std::expected<int, QString> openWithoutFollowingLinks(const QString& path, bool forWriting) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (forWriting ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return fd;
    if (errno == ELOOP)
        return std::unexpected(QStringLiteral("it is a symbolic link, which is left alone"));
    return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
}

namespace {
// Times beyond what 64 bits of nanoseconds hold (before 1678 or after 2262) saturate.
std::int64_t nanos(const struct timespec& time) {
    constexpr std::int64_t perSecond = 1'000'000'000;
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / perSecond;
    if (time.tv_sec >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (time.tv_sec <= -limit)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(time.tv_sec) * perSecond + time.tv_nsec;
}

} // namespace

FileStamp stampOf(const struct stat& info) {
    return FileStamp{nanos(info.st_mtim), std::int64_t(info.st_size), std::uint64_t(info.st_ino),
                     nanos(info.st_ctim)};
}

std::optional<FileStamp> fileStamp(const QByteArray& nativePath) {
    struct stat info {};
    if (::stat(nativePath.constData(), &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

std::optional<FileStamp> fileStamp(const QString& path) {
    return fileStamp(QFile::encodeName(path));
}

std::vector<DirectoryEntry> visibleEntries(const QString& path) {
    std::vector<DirectoryEntry> entries;
    DIR* directory = ::opendir(QFile::encodeName(path).constData());
    if (!directory)
        return entries;
    // Stat relative to the folder: one path component to look up, no conversions.
    const int folder = ::dirfd(directory);
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat info {};
        entries.push_back({QFile::decodeName(entry->d_name), ::fstatat(folder, entry->d_name, &info, 0) == 0
                                                                 ? std::optional(stampOf(info))
                                                                 : std::nullopt});
    }
    ::closedir(directory);
    return entries;
}

} // namespace corvane
