#pragma once

#include "Store/CallModels.h"
#include "Store/CallRecord.h"

#include <QSet>
#include <QString>

#include <optional>
#include <type_traits>
#include <variant>

namespace corvane {

// What a call is doing now, from its record and what only the running application knows.
class CallActivity {
public:
    struct RecordingWithoutControls {
        bool byAnotherCopy = false;
        bool operator==(const RecordingWithoutControls&) const = default;
    };
    struct Waiting {
        Prerequisite prerequisite = Prerequisite::engine;
        bool operator==(const Waiting&) const = default;
    };
    struct LiveRecording {
        bool operator==(const LiveRecording&) const = default;
    };
    struct CheckingOwnership {
        bool operator==(const CheckingOwnership&) const = default;
    };
    struct NotFinished {
        bool operator==(const NotFinished&) const = default;
    };
    struct Processing {
        bool operator==(const Processing&) const = default;
    };
    struct Settled {
        bool operator==(const Settled&) const = default;
    };
    using Value = std::variant<RecordingWithoutControls, Waiting, LiveRecording, CheckingOwnership,
                               NotFinished, Processing, Settled>;

    template <class T>
    requires std::is_constructible_v<Value, T> CallActivity(T value) : value_(std::move(value)) {}

    // liveCallID: the recording this application runs now; unfinalized: recordings it stopped but
    // could not finalize yet; locallyQueued: calls it queued or runs processing for.
    static CallActivity of(const CallRecord& record, const std::optional<QString>& liveCallID,
                           const QSet<QString>& unfinalized, const QSet<QString>& locallyQueued);

    const Value& value() const { return value_; }
    template <class T> bool is() const { return std::holds_alternative<T>(value_); }

    // "Recording", "Waiting for setup", "Checking recording ownership", "Not finished"; none while
    // processing or settled.
    std::optional<QString> label() const;

    bool operator==(const CallActivity&) const = default;

private:
    Value value_;
};

} // namespace corvane
