#pragma once

#include <QSet>
#include <QString>

#include <cstdint>
#include <map>

namespace corvane {

// Repeat suppression for notices: an identifier is shown again only 5 s after it was last
// accepted, and an event identifier (stable) never while it is remembered. Times are monotonic
// nanoseconds, so setting the wall clock back swallows nothing.
class NoticeDeduplicator {
public:
    static constexpr std::size_t capacity = 256;
    static constexpr std::int64_t window = 5'000'000'000;

    bool accept(const QString& key, bool stableEvent, std::int64_t nowNanos);

    std::size_t size() const { return dates_.size(); }

private:
    std::map<QString, std::int64_t> dates_;
    QSet<QString> stableEvents_;
};

} // namespace corvane
