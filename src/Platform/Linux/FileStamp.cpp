#include "Platform/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace corvane {

Date FileStamp::modified() const {
    return Date{} + std::chrono::duration_cast<Date::duration>(std::chrono::nanoseconds(modifiedNanos));
}

std::optional<FileStamp> fileStamp(const QByteArray& nativePath) {
    struct stat info {};
    if (::stat(nativePath.constData(), &info) != 0)
        return std::nullopt;
    return FileStamp{std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                     std::int64_t(info.st_size), std::uint64_t(info.st_ino)};
}

std::optional<FileStamp> fileStamp(const QString& path) {
    return fileStamp(QFile::encodeName(path));
}

} // namespace corvane
