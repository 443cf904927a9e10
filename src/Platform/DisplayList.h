#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One display as the desktop lists it, in the toolkit's coordinates (top-left origin, y down).
struct Display {
    QString name;
    QRect frame;     // the whole display
    QRect available; // without the desktop's panels
    bool operator==(const Display&) const = default;
};

// The displays in the system's own order and where the pointer is. Main thread only.
class DisplayList {
public:
    virtual ~DisplayList() = default;
    virtual std::vector<Display> displays() const = 0;
    // None when the desktop does not say.
    virtual std::optional<QPoint> pointer() const = 0;
};

} // namespace corvane
