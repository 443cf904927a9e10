#include "Support/Foundation/ManualClock.h"

#include <limits>
#include <vector>

namespace corvane {

struct ManualClock::Entry {
    Date due;
    double interval = 0; // 0: once
    std::function<void()> action;
    bool active = true;
};

namespace {
using Entries = std::map<std::uint64_t, std::shared_ptr<ManualClock::Entry>>;

class ManualTimer final : public Timer {
public:
    ManualTimer(std::recursive_mutex& mutex, std::weak_ptr<Entries> entries, std::uint64_t id,
                std::shared_ptr<ManualClock::Entry> entry)
        : mutex_(mutex), entries_(std::move(entries)), id_(id), entry_(std::move(entry)) {}
    ~ManualTimer() override { cancel(); }
    void cancel() override {
        auto entries = entries_.lock();
        if (!entries)
            return;
        std::lock_guard lock(mutex_);
        entry_->active = false;
        entries->erase(id_);
    }
    bool isActive() const override {
        auto entries = entries_.lock();
        if (!entries)
            return false;
        std::lock_guard lock(mutex_);
        return entry_->active;
    }

private:
    std::recursive_mutex& mutex_;
    std::weak_ptr<Entries> entries_;
    std::uint64_t id_;
    std::shared_ptr<ManualClock::Entry> entry_;
};
} // namespace

ManualClock::ManualClock(Date start) : now_(start), entries_(std::make_shared<Entries>()) {}

ManualClock::~ManualClock() = default;

Date ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

std::int64_t ManualClock::hostTimeNanos() const {
    std::lock_guard lock(mutex_);
    return host_;
}

std::unique_ptr<Timer> ManualClock::once(double seconds, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    auto entry =
        std::make_shared<Entry>(Entry{addingSeconds(now_, std::max(0.0, seconds)), 0, std::move(action)});
    auto id = nextId_++;
    (*entries_)[id] = entry;
    return std::make_unique<ManualTimer>(mutex_, entries_, id, entry);
}

std::unique_ptr<Timer> ManualClock::repeating(double intervalSeconds, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    double interval = std::max(1e-6, intervalSeconds);
    auto entry = std::make_shared<Entry>(Entry{addingSeconds(now_, interval), interval, std::move(action)});
    auto id = nextId_++;
    (*entries_)[id] = entry;
    return std::make_unique<ManualTimer>(mutex_, entries_, id, entry);
}

int ManualClock::advance(double seconds) {
    Date target;
    {
        std::lock_guard lock(mutex_);
        target = addingSeconds(now_, std::max(0.0, seconds));
    }
    int fired = 0;
    for (;;) {
        std::shared_ptr<Entry> next;
        std::uint64_t nextId = 0;
        {
            std::lock_guard lock(mutex_);
            for (auto& [id, entry] : *entries_) {
                if (entry->active && entry->due <= target && (!next || entry->due < next->due)) {
                    next = entry;
                    nextId = id;
                }
            }
            if (!next) {
                host_ += std::int64_t(secondsBetween(now_, target) * 1e9);
                now_ = target;
                return fired;
            }
            host_ += std::int64_t(secondsBetween(now_, next->due) * 1e9);
            now_ = next->due;
            if (next->interval > 0) {
                next->due = addingSeconds(next->due, next->interval);
            } else {
                next->active = false;
                entries_->erase(nextId);
            }
        }
        ++fired;
        auto action = next->action; // a copy: the action may cancel its own timer
        action();
    }
}

void ManualClock::setNow(Date date) {
    std::lock_guard lock(mutex_);
    now_ = date;
}

int ManualClock::pendingTimers() const {
    std::lock_guard lock(mutex_);
    return int(entries_->size());
}

} // namespace corvane
