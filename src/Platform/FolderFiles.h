#pragma once

#include "Platform/FileStamp.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane {

// The files of one folder, stamped and read relative to the folder: the folder's path is looked up
// once, each file by its one name. Symbolic links are followed, as by fileStamp. A folder that
// cannot be opened has no files.
class FolderFiles {
public:
    explicit FolderFiles(const QString& folder);
    ~FolderFiles();
    FolderFiles(const FolderFiles&) = delete;
    FolderFiles& operator=(const FolderFiles&) = delete;

    bool isOpen() const { return folder_ >= 0; }
    // The folder's own stamp: its times change whenever an entry is created, removed or renamed in it.
    std::optional<FileStamp> ownStamp() const;
    std::optional<FileStamp> stamp(const char* name) const;
    // The whole file; absent when it does not exist or cannot be read to its end.
    std::optional<QByteArray> read(const char* name) const;

private:
    int folder_ = -1;
};

// The whole file at the path; absent when it does not exist or cannot be read to its end.
std::optional<QByteArray> readWholeFile(const QString& path);

} // namespace corvane
