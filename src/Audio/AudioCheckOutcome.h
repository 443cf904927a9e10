#pragma once

#include "Support/Foundation/RawValue.h"

#include <QString>

#include <optional>

namespace corvane {

// What the audio check heard.
struct AudioCheckResult {
    std::optional<bool> microphoneHeard; // absent when the check did not include the microphone
    bool callHeard = false;

    bool operator==(const AudioCheckResult&) const = default;
};

// The one decision of an audio check.
class AudioCheckOutcome {
public:
    enum class Kind { completed, failed, cancelledByCall, interrupted, timedOut };

    static AudioCheckOutcome completed(AudioCheckResult result) { return {Kind::completed, result, {}}; }
    static AudioCheckOutcome failed(QString message) { return {Kind::failed, {}, std::move(message)}; }
    static AudioCheckOutcome cancelledByCall() { return {Kind::cancelledByCall, {}, {}}; }
    static AudioCheckOutcome interrupted() { return {Kind::interrupted, {}, {}}; }
    static AudioCheckOutcome timedOut() { return {Kind::timedOut, {}, {}}; }

    Kind kind() const { return kind_; }
    // Meaningful for completed only.
    const AudioCheckResult& result() const { return result_; }
    // Meaningful for failed only.
    const QString& message() const { return message_; }

    // For the log and tools: "completed(microphoneHeard: false, callHeard: true)", "failed(…)",
    // "cancelledByCall", "interrupted", "timedOut".
    QString description() const;

    bool operator==(const AudioCheckOutcome&) const = default;

private:
    AudioCheckOutcome(Kind kind, AudioCheckResult result, QString message)
        : kind_(kind), result_(result), message_(std::move(message)) {}

    Kind kind_;
    AudioCheckResult result_;
    QString message_;
};

// A QA fixture that replaces the audio devices with a pretence and its scripted results.
enum class AudioCheckFixture { both, youSilent, callSilent, bothSilent, failed, timeout };

QString rawValue(AudioCheckFixture fixture);
template <> std::optional<AudioCheckFixture> fromRaw<AudioCheckFixture>(const QString& raw);

// Why the application model stops a running check.
enum class AudioCheckCancellation {
    callBegan,   // gives cancelledByCall
    interrupted, // gives interrupted
};

} // namespace corvane
