#pragma once

#include "Platform/FileStamp.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class PathWatch;

// Watches one file and its folder and calls onChange on the watcher's thread whenever the file's
// fingerprint (modification time, size, file number) changes, its appearing and vanishing
// included. Saves that replace the file by a rename are followed.
class ConfigWatcher {
public:
    ConfigWatcher(QString file, std::function<void()> onChange);
    ~ConfigWatcher();

    ConfigWatcher(const ConfigWatcher&) = delete;
    ConfigWatcher& operator=(const ConfigWatcher&) = delete;

    // Compares the fingerprint now (the watches call it; tests may too).
    void check();

private:
    void watchFile();

    QString file_;
    std::function<void()> onChange_;
    std::optional<FileStamp> stamp_;
    std::unique_ptr<PathWatch> folderWatch_;
    std::unique_ptr<PathWatch> fileWatch_;
    // Drops the deferred re-watch with the watcher.
    QObject context_;
};

} // namespace corvane
