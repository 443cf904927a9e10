#include "Support/ConfigWatcher.h"

#include "Platform/PathWatch.h"

#include <QFileInfo>

namespace corvane {

ConfigWatcher::ConfigWatcher(QString file, std::function<void()> onChange)
    : file_(std::move(file)), onChange_(std::move(onChange)), stamp_(fileStamp(file_)) {
    folderWatch_ = PathWatch::open(QFileInfo(file_).absolutePath(), PathWatch::write,
                                   [this](std::uint32_t) { check(); });
    watchFile();
}

ConfigWatcher::~ConfigWatcher() = default;

void ConfigWatcher::watchFile() {
    fileWatch_ = PathWatch::open(
        file_, PathWatch::write | PathWatch::attributes | PathWatch::deleted | PathWatch::renamed,
        [this](std::uint32_t) { check(); });
}

void ConfigWatcher::check() {
    const auto stamp = fileStamp(file_);
    if (stamp == stamp_)
        return;
    stamp_ = stamp;
    // A replaced file is a new file: watch the one now at the path, after this event is handled.
    QMetaObject::invokeMethod(
        &context_, [this] { watchFile(); }, Qt::QueuedConnection);
    if (onChange_)
        onChange_();
}

} // namespace corvane
