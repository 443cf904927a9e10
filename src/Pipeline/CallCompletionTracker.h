#pragma once

#include "Store/CallModels.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace corvane {

// Turns successive publications of the call library into completions: a call that settled (done
// or failed), or settled again with a new processing run. The first publication only primes it.
struct CallCompletionTracker {
    struct Observation {
        CallStatus status = CallStatus::recorded;
        std::optional<QString> processingRun;
        bool operator==(const Observation&) const = default;
    };

    struct Completion {
        QString callID;
        CallStatus status = CallStatus::done;
        std::optional<QString> processingRun;

        // "completion|<id>|<status>|<run or 'unidentified run'>": the notifier posts one notice per key.
        QString eventID() const;
        bool operator==(const Completion&) const = default;
    };

    std::map<QString, Observation> previous;

    // The completions in call-id order; `previous` becomes the current map.
    QList<Completion> observe(const std::map<QString, Observation>& current);

    bool operator==(const CallCompletionTracker&) const = default;
};

} // namespace corvane
