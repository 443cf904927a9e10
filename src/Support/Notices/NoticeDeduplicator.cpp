#include "Support/Notices/NoticeDeduplicator.h"

namespace corvane {

bool NoticeDeduplicator::accept(const QString& key, bool stableEvent, std::int64_t nowNanos) {
    if (stableEvents_.contains(key))
        return false;
    if (const auto found = dates_.find(key); found != dates_.end() && nowNanos - found->second < window)
        return false;
    dates_[key] = nowNanos;
    if (stableEvent)
        stableEvents_.insert(key);
    if (dates_.size() <= capacity)
        return true;
    auto oldest = dates_.begin();
    for (auto entry = dates_.begin(); entry != dates_.end(); ++entry) {
        if (entry->second < oldest->second)
            oldest = entry;
    }
    stableEvents_.remove(oldest->first);
    dates_.erase(oldest);
    return true;
}

} // namespace corvane
