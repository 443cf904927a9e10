#include "Platform/Linux/Inotify.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace corvane {

std::unique_ptr<Inotify> Inotify::open(Handler handler) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<Inotify>(new Inotify(fd, std::move(handler)));
}

Inotify::Inotify(int fd, Handler handler)
    : fd_(fd), handler_(std::move(handler)), notifier_(new QSocketNotifier(fd, QSocketNotifier::Read, this)) {
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readAvailable(); });
}

Inotify::~Inotify() {
    notifier_->setEnabled(false);
    ::close(fd_);
}

int Inotify::add(const QString& path, std::uint32_t mask) {
    return ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), mask);
}

void Inotify::remove(int watch) {
    ::inotify_rm_watch(fd_, watch);
}

void Inotify::readAvailable() {
    alignas(struct inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            pending_.push_back(
                {event->wd, event->mask, event->len ? QFile::decodeName(event->name) : QString()});
            at += ssize_t(sizeof(struct inotify_event)) + event->len;
        }
    }
    if (!pending_.empty() && !deliveryQueued_) {
        deliveryQueued_ = true;
        QMetaObject::invokeMethod(
            this, [this] { deliver(); }, Qt::QueuedConnection);
    }
}

void Inotify::deliver() {
    deliveryQueued_ = false;
    const auto events = std::exchange(pending_, {});
    // The handler may destroy this object, so it runs from a copy and nothing runs after it.
    const Handler handler = handler_;
    handler(events);
}

} // namespace corvane
