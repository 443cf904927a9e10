#pragma once

#include "Support/Foundation/Date.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class PathWatch;

// Calls back, on the main thread, once per real change of one file (config.json), whether it was
// written in place or replaced by a rename. Kernel events only wake it; the file's fingerprint
// decides. Releasing the watcher stops it.
class ConfigWatcher {
public:
    // What tells one state of the file from another. A file replaced by a rename has a new
    // identifier even when its date and size are the same.
    struct Fingerprint {
        std::optional<Date> modified;
        std::optional<std::int64_t> size;
        std::optional<std::uint64_t> identifier;
        bool operator==(const Fingerprint&) const = default;
    };

    // Starts watching at once; the state now is the baseline and is never reported.
    ConfigWatcher(QString file, std::function<void()> onChange);
    ~ConfigWatcher();
    ConfigWatcher(const ConfigWatcher&) = delete;
    ConfigWatcher& operator=(const ConfigWatcher&) = delete;

    // Absent when the file cannot be examined (missing, no permission).
    static std::optional<Fingerprint> fingerprint(const QString& path);

private:
    void followFile();
    void reportWhenChanged();

    QString file_;
    QString directory_;
    std::function<void()> onChange_;
    std::unique_ptr<PathWatch> directoryWatch_;
    std::unique_ptr<PathWatch> fileWatch_;
    std::optional<Fingerprint> lastSeen_;
};

} // namespace corvane
