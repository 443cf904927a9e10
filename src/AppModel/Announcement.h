#pragma once

#include <QString>

namespace corvane {

// A spoken text for screen-reader users.
struct Announcement {
    enum class Priority { low, high };
    QString text;
    Priority priority = Priority::low;
    bool operator==(const Announcement&) const = default;
};

} // namespace corvane
