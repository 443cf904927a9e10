#pragma once

#include "Support/Date.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace corvane {

// What the file system says about one path, enough to tell that a file changed: its content
// modification time to the nanosecond, its size, and its file number (a file replaced by a rename
// has a new one even when time and size are the same).
struct FileStamp {
    std::int64_t modifiedNanos = 0;
    std::int64_t size = 0;
    std::uint64_t fileNumber = 0;

    Date modified() const;
    bool operator==(const FileStamp&) const = default;
};

// Absent when the path does not exist or cannot be examined. Symbolic links are followed.
std::optional<FileStamp> fileStamp(const QString& path);
std::optional<FileStamp> fileStamp(const QByteArray& nativePath);

} // namespace corvane
