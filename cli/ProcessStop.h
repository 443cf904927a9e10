#pragma once

#include <QString>

#include <expected>
#include <optional>

namespace corvane::cli {

// Why processing a call cannot go on: a failure, a wait for setup, or a stop signal. The message is
// one sentence whose beginning the application recognises, so it comes first.
struct ProcessStop {
    enum class Kind { failed, waiting, interrupted };

    Kind kind = Kind::failed;
    QString message;
    // What a waiting call waits for: "model", "summary-account" or an engine's name.
    std::optional<QString> waitingFor;
    // Why a track file could not be read, when that is the failure: the other side may still do.
    std::optional<QString> unreadableTrack = std::nullopt;

    static ProcessStop failed(QString message) { return {Kind::failed, std::move(message), std::nullopt}; }
    static ProcessStop unreadable(QString message, QString reason) {
        return {Kind::failed, std::move(message), std::nullopt, std::move(reason)};
    }
    static ProcessStop waiting(QString waitingFor, QString message) {
        return {Kind::waiting, std::move(message), std::move(waitingFor)};
    }
    static ProcessStop interrupted() { return {Kind::interrupted, {}, std::nullopt}; }

    bool operator==(const ProcessStop&) const = default;
};

template <class T> using Step = std::expected<T, ProcessStop>;

} // namespace corvane::cli
