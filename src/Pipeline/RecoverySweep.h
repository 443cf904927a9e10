#pragma once

#include "Pipeline/RecoveryEvent.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// The calls one recovery run saved, and the one notice that tells the user about them.
struct RecoverySweep {
    struct Notice {
        QString text;
        // The call to open, only when exactly one was recovered.
        std::optional<QString> callID;
        // "recovered|" and the sorted ids: the same calls give the same key whatever their order.
        QString eventID;
        bool operator==(const Notice&) const = default;
    };

    // Recovered events with an id, in arrival order.
    QList<RecoveryEvent> recovered;

    // Keeps recovered events that carry an id; ignores every other event.
    void record(const RecoveryEvent& event);
    std::optional<Notice> notice() const;

    // The saved total as spoken: seconds below 90, minutes below two hours, hours beyond; negative
    // or not finite reads as 2 seconds.
    static QString roundedDuration(double seconds);

    bool operator==(const RecoverySweep&) const = default;
};

} // namespace corvane
