#pragma once

#include "Support/Foundation/RawValue.h"

#include <QString>

#include <optional>

namespace corvane {

// One JSON line of "recover --finalize-only --json".
struct RecoveryEvent {
    enum class Kind { recovered, ready, queued, progress, complete, error, ownershipUnknown };

    Kind kind = Kind::complete;
    std::optional<QString> id;
    // The app the call was recorded from.
    std::optional<QString> source;
    std::optional<double> durationSeconds;
    // What the call now waits for, when it waits for setup.
    std::optional<QString> waitingFor;
    // "message", else "reason" when that is a text.
    std::optional<QString> message;

    // None for a line that is not an event. A field of the wrong type is left empty; it never
    // rejects a line whose "event" is known.
    static std::optional<RecoveryEvent> parse(const QString& line);

    bool operator==(const RecoveryEvent&) const = default;
};

// The "imported" line of "import <path> --add-only --json".
struct ImportEvent {
    QString id;

    static std::optional<ImportEvent> parse(const QString& line);

    bool operator==(const ImportEvent&) const = default;
};

QString rawValue(RecoveryEvent::Kind kind);
template <> std::optional<RecoveryEvent::Kind> fromRaw<RecoveryEvent::Kind>(const QString& raw);

} // namespace corvane
