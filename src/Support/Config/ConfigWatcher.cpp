#include "Support/Config/ConfigWatcher.h"

#include "Platform/FileStamp.h"
#include "Platform/PathWatch.h"

#include <QFileInfo>

namespace corvane {

ConfigWatcher::ConfigWatcher(QString file, std::function<void()> onChange)
    : file_(std::move(file)), directory_(QFileInfo(file_).path()), onChange_(std::move(onChange)) {
    lastSeen_ = fingerprint(file_);
    // The folder sees a file appear, be replaced or go; each time the file is followed afresh.
    directoryWatch_ =
        PathWatch::open(directory_, PathWatch::write | PathWatch::renamed, [this](std::uint32_t) {
            followFile();
            reportWhenChanged();
        });
    followFile();
}

ConfigWatcher::~ConfigWatcher() = default;

std::optional<ConfigWatcher::Fingerprint> ConfigWatcher::fingerprint(const QString& path) {
    const auto stamp = fileStamp(path);
    if (!stamp)
        return std::nullopt;
    return Fingerprint{stamp->modified(), stamp->size, stamp->fileNumber};
}

void ConfigWatcher::followFile() {
    fileWatch_.reset();
    fileWatch_ = PathWatch::open(
        file_, PathWatch::write | PathWatch::attributes | PathWatch::deleted | PathWatch::renamed,
        [this](std::uint32_t fired) {
            // A deleted or replaced file is followed to whatever is at the path now.
            if (fired & (PathWatch::deleted | PathWatch::renamed))
                followFile();
            reportWhenChanged();
        });
}

void ConfigWatcher::reportWhenChanged() {
    auto current = fingerprint(file_);
    if (current == lastSeen_)
        return;
    lastSeen_ = std::move(current);
    onChange_();
}

} // namespace corvane
