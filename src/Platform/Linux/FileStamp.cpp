#include "Platform/FileStamp.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

namespace corvane {

Date FileStamp::modified() const {
    return Date{} + std::chrono::duration_cast<Date::duration>(std::chrono::nanoseconds(modifiedNanos));
}

Date FileStamp::lastTouched() const {
    return Date{} + std::chrono::duration_cast<Date::duration>(
                        std::chrono::nanoseconds(std::max(modifiedNanos, changedNanos)));
}

namespace {
FileStamp stampOf(const struct stat& info) {
    return FileStamp{std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                     std::int64_t(info.st_size), std::uint64_t(info.st_ino),
                     std::int64_t(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}
} // namespace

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
