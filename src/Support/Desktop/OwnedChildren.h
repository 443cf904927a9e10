#pragma once

#include "Platform/ChildProcess.h"

#include <QString>

#include <expected>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

namespace corvane {

// A launch after quitting began.
struct ChildLaunchRefusedError {
    QString description() const;
    bool operator==(const ChildLaunchRefusedError&) const = default;
};

using ChildLaunchError = std::variant<ChildLaunchRefusedError, ProcessLaunchError>;
QString describe(const ChildLaunchError& error);

// The one owner of the application's child processes: it knows which run, so that quitting can
// stop them all, and refuses new ones once quitting has begun.
class OwnedChildren {
public:
    static OwnedChildren& shared();

    OwnedChildren() = default;
    OwnedChildren(const OwnedChildren&) = delete;
    OwnedChildren& operator=(const OwnedChildren&) = delete;

    // Starts the child and records it, or refuses when closed. The lock is held across the start,
    // so a quit cannot slip between the check and the recording.
    std::expected<std::shared_ptr<ChildProcess>, ChildLaunchError> launch(const ChildProcessSpec& spec);

    // Forgets that very process; one that is not recorded changes nothing.
    void finished(const std::shared_ptr<ChildProcess>& child);

    // Closes the owner for good, terminates every child that still runs and waits up to the given
    // seconds, polling every 0.02 s. Returns how many still ran when it gave up.
    int terminateAll(double waitingUpToSeconds);

    bool isClosed() const;
    int runningCount() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<ChildProcess>> running_;
    bool closed_ = false;
};

} // namespace corvane
