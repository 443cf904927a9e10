#pragma once

#include <QString>

#include <optional>

namespace corvane {

// The result of one run of the command line tool on a lane.
struct PipelineOutcome {
    enum class Kind { failed, succeeded, handledByAnotherProcess, waiting, interrupted };

    Kind kind = Kind::failed;
    // Only with failed: the last readable message of the run, when it had one.
    std::optional<QString> reason;

    static PipelineOutcome failed(std::optional<QString> reason = std::nullopt) {
        return {Kind::failed, std::move(reason)};
    }
    static PipelineOutcome succeeded() { return {Kind::succeeded, std::nullopt}; }
    static PipelineOutcome handledByAnotherProcess() { return {Kind::handledByAnotherProcess, std::nullopt}; }
    static PipelineOutcome waiting() { return {Kind::waiting, std::nullopt}; }
    static PipelineOutcome interrupted() { return {Kind::interrupted, std::nullopt}; }

    // 0 succeeded, 75 another process has the call, 78 waits for setup, 130 and 143 interrupted,
    // anything else failed with the last message. A signal arrives here as 128 + its number.
    static PipelineOutcome fromExitStatus(int status, std::optional<QString> lastMessage);

    bool operator==(const PipelineOutcome&) const = default;
};

} // namespace corvane
