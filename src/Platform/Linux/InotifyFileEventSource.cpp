#include "Platform/FileEventStream.h"
#include "Platform/Linux/Inotify.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

#include <sys/inotify.h>

namespace corvane {

namespace {

constexpr std::uint32_t entryEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB | IN_ONLYDIR;
constexpr std::uint32_t rootEvents = entryEvents | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t parentEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

std::uint32_t flagsOf(std::uint32_t mask) {
    std::uint32_t flags = 0;
    if (mask & IN_ISDIR)
        flags |= FileEvent::isDirectory;
    if (mask & IN_CREATE)
        flags |= FileEvent::created;
    if (mask & IN_DELETE)
        flags |= FileEvent::removed;
    if (mask & (IN_MOVED_FROM | IN_MOVED_TO))
        flags |= FileEvent::renamed;
    if (mask & IN_CLOSE_WRITE)
        flags |= FileEvent::modified;
    if (mask & IN_ATTRIB)
        flags |= FileEvent::attributes;
    return flags;
}

// The folder and each of its subfolders on one inotify instance. When the folder goes away its
// parent is watched for its return.
class InotifyFileEventStream final : public FileEventStream {
public:
    InotifyFileEventStream(QString folder, double latencySeconds, FileEventSource::Handler onBatch)
        : folder_(QDir::cleanPath(std::move(folder))), onBatch_(std::move(onBatch)) {
        timer_.setSingleShot(true);
        timer_.setInterval(int(std::max(0.0, latencySeconds) * 1000));
        QObject::connect(&timer_, &QTimer::timeout, [this] { flush(); });
    }

    bool start() {
        inotify_ = Inotify::open([this](const std::vector<Inotify::Event>& events) { take(events); });
        if (!inotify_)
            return false;
        const QString parent = QFileInfo(folder_).path();
        parentWatch_ = inotify_->add(parent, parentEvents);
        return armFolder() || parentWatch_ >= 0;
    }

    QSet<QString> unwatchedSubfolders() const override { return unwatched_; }

private:
    bool armFolder() {
        rootWatch_ = inotify_->add(folder_, rootEvents);
        if (rootWatch_ < 0)
            return false;
        QDirIterator it(folder_, QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            armSubfolder(it.fileName());
        }
        return true;
    }

    void armSubfolder(const QString& name) {
        // Past the kernel's watch limit the store's timer looks into the folder instead.
        const int watch = inotify_->add(folder_ + QLatin1Char('/') + name, entryEvents);
        if (watch >= 0) {
            subfolders_.insert(watch, name);
            unwatched_.remove(name);
        } else {
            unwatched_.insert(name);
        }
    }

    void forgetSubfolder(const QString& name) {
        unwatched_.remove(name);
        for (auto it = subfolders_.begin(); it != subfolders_.end(); ++it) {
            if (*it == name) {
                inotify_->remove(it.key());
                subfolders_.erase(it);
                return;
            }
        }
    }

    void add(QString path, std::uint32_t flags) {
        batch_.append({std::move(path), flags});
        if (!timer_.isActive())
            timer_.start();
    }

    void take(const std::vector<Inotify::Event>& events) {
        for (const auto& event : events) {
            if (event.mask & IN_Q_OVERFLOW) {
                // Lost events may have hidden new subfolders; adding a watch twice is harmless.
                if (rootWatch_ >= 0)
                    armFolder();
                add(folder_, FileEvent::mustRescan);
            } else if (event.watch == rootWatch_) {
                rootEvent(event);
            } else if (event.watch == parentWatch_) {
                if (event.name == QFileInfo(folder_).fileName() && rootWatch_ < 0 && armFolder())
                    add(folder_, FileEvent::mustRescan);
            } else if (const auto it = subfolders_.constFind(event.watch); it != subfolders_.constEnd()) {
                if (event.mask & IN_IGNORED) {
                    subfolders_.remove(event.watch);
                    continue;
                }
                if (!event.name.isEmpty())
                    add(folder_ + QLatin1Char('/') + *it + QLatin1Char('/') + event.name,
                        flagsOf(event.mask));
            }
        }
    }

    void rootEvent(const Inotify::Event& event) {
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
            if (event.mask & IN_MOVE_SELF)
                inotify_->remove(rootWatch_);
            for (auto it = subfolders_.begin(); it != subfolders_.end(); ++it)
                inotify_->remove(it.key());
            subfolders_.clear();
            unwatched_.clear();
            rootWatch_ = -1;
            add(folder_, FileEvent::mustRescan);
            return;
        }
        if (event.name.isEmpty())
            return;
        const bool isDirectory = event.mask & IN_ISDIR;
        if (isDirectory && (event.mask & (IN_CREATE | IN_MOVED_TO)))
            armSubfolder(event.name);
        else if (isDirectory && (event.mask & (IN_MOVED_FROM | IN_DELETE)))
            forgetSubfolder(event.name);
        add(folder_ + QLatin1Char('/') + event.name, flagsOf(event.mask));
    }

    void flush() {
        if (batch_.isEmpty())
            return;
        const auto batch = std::exchange(batch_, {});
        onBatch_(batch);
    }

    QString folder_;
    FileEventSource::Handler onBatch_;
    QTimer timer_;
    std::unique_ptr<Inotify> inotify_;
    int rootWatch_ = -1;
    int parentWatch_ = -1;
    QHash<int, QString> subfolders_;
    QSet<QString> unwatched_;
    QList<FileEvent> batch_;
};

class InotifyFileEventSource final : public FileEventSource {
public:
    std::unique_ptr<FileEventStream> watch(const QString& folder, double latencySeconds,
                                           Handler onBatch) override {
        auto stream = std::make_unique<InotifyFileEventStream>(folder, latencySeconds, std::move(onBatch));
        if (!stream->start())
            return nullptr;
        return stream;
    }
};

} // namespace

FileEventSource& FileEventSource::system() {
    static InotifyFileEventSource source;
    return source;
}

} // namespace corvane
