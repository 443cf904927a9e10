#include "Platform/Linux/Inotify.h"
#include "Platform/PathWatch.h"

#include <sys/inotify.h>

namespace corvane {

namespace {

std::uint32_t inotifyMask(std::uint32_t events) {
    std::uint32_t mask = 0;
    if (events & PathWatch::write)
        mask |= IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (events & PathWatch::attributes)
        mask |= IN_ATTRIB;
    if (events & PathWatch::deleted)
        mask |= IN_DELETE_SELF;
    if (events & PathWatch::renamed)
        mask |= IN_MOVE_SELF;
    return mask;
}

std::uint32_t eventsOf(std::uint32_t mask) {
    std::uint32_t events = 0;
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
        events |= PathWatch::write;
    if (mask & IN_ATTRIB)
        events |= PathWatch::attributes;
    if (mask & (IN_DELETE_SELF | IN_IGNORED))
        events |= PathWatch::deleted;
    if (mask & IN_MOVE_SELF)
        events |= PathWatch::renamed;
    return events;
}

class InotifyPathWatch final : public PathWatch {
public:
    explicit InotifyPathWatch(Handler handler) : handler_(std::move(handler)) {}

    bool start(const QString& path, std::uint32_t events) {
        inotify_ = Inotify::open([this](const std::vector<Inotify::Event>& batch) {
            std::uint32_t fired = 0;
            for (const auto& event : batch)
                fired |= eventsOf(event.mask);
            if (fired) {
                const Handler handler = handler_;
                handler(fired);
            }
        });
        return inotify_ && inotify_->add(path, inotifyMask(events)) >= 0;
    }

private:
    Handler handler_;
    std::unique_ptr<Inotify> inotify_;
};

} // namespace

std::unique_ptr<PathWatch> PathWatch::open(const QString& path, std::uint32_t events, Handler handler) {
    auto watch = std::make_unique<InotifyPathWatch>(std::move(handler));
    if (!watch->start(path, events))
        return nullptr;
    return watch;
}

} // namespace corvane
