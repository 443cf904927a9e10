#pragma once

#include "Platform/AudioSystemError.h"

#include <QString>

#include <variant>

namespace corvane {

// A failure of the capture chain itself, one that carries no audio system status.
struct RecorderError {
    QString message;

    QString description() const { return message; }
    bool operator==(const RecorderError&) const = default;
};

// A start that noticed it was cancelled. Recognised by its type.
struct RecordingStartCancelledError {
    QString description() const { return QStringLiteral("Recording was cancelled before capture started"); }
    bool operator==(const RecordingStartCancelledError&) const = default;
};

// A failure of the operating system or a library (a file that cannot be created or written).
struct PlatformError {
    QString message; // as the platform words it
    QString detail;  // the full account for the log: what failed, where, and the platform's words

    QString description() const { return message; }
    bool operator==(const PlatformError&) const = default;
};

// Any error of the capture chain.
using CaptureError =
    std::variant<RecorderError, RecordingStartCancelledError, AudioSystemError, PlatformError>;

inline QString description(const CaptureError& error) {
    return std::visit([](const auto& e) { return e.description(); }, error);
}

// The full textual account that log lines carry.
inline QString detailedDescription(const CaptureError& error) {
    if (const auto* platform = std::get_if<PlatformError>(&error))
        return platform->detail.isEmpty() ? platform->message : platform->detail;
    return description(error);
}

inline bool isCancellation(const CaptureError& error) {
    return std::holds_alternative<RecordingStartCancelledError>(error);
}

} // namespace corvane
