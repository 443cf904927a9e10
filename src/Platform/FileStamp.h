#pragma once

#include "Support/Foundation/Date.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

namespace corvane {

// What the file system says about one path, enough to tell that a file changed: its content
// modification time to the nanosecond, its size, its file number (a file replaced by a rename
// has a new one even when time and size are the same) and its status change time.
struct FileStamp {
    std::int64_t modifiedNanos = 0;
    std::int64_t size = 0;
    std::uint64_t fileNumber = 0;
    std::int64_t changedNanos = 0;

    Date modified() const;
    // The later of the modification and status change times.
    Date lastTouched() const;
    bool operator==(const FileStamp&) const = default;
};

// Absent when the path does not exist or cannot be examined. Symbolic links are followed.
std::optional<FileStamp> fileStamp(const QString& path);
std::optional<FileStamp> fileStamp(const QByteArray& nativePath);

// Opens a file for reading (and writing, when asked) without following a symbolic link in its last
// component: a link is refused. The descriptor (closed by the caller), or the reason in words.
std::expected<int, QString> openWithoutFollowingLinks(const QString& path, bool forWriting);

// One entry of a folder with its stamp (absent when it cannot be examined).
struct DirectoryEntry {
    QString name;
    std::optional<FileStamp> stamp;
};

// The entries of a folder whose names do not begin with ".", in the file system's order; empty
// when the folder cannot be read. Symbolic links are followed.
std::vector<DirectoryEntry> visibleEntries(const QString& path);

} // namespace corvane
