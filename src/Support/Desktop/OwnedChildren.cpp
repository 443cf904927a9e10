#include "Support/Desktop/OwnedChildren.h"

#include "Support/Foundation/L10n.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace corvane {

QString ChildLaunchRefusedError::description() const {
    return L10n::text("Corvane is quitting, so no new background work was started");
}

QString describe(const ChildLaunchError& error) {
    if (const auto* refused = std::get_if<ChildLaunchRefusedError>(&error))
        return refused->description();
    return std::get<ProcessLaunchError>(error).description;
}

OwnedChildren& OwnedChildren::shared() {
    static OwnedChildren* owner = new OwnedChildren; // never destroyed: children may outlive statics
    return *owner;
}

std::expected<std::shared_ptr<ChildProcess>, ChildLaunchError>
OwnedChildren::launch(const ChildProcessSpec& spec) {
    std::lock_guard lock(mutex_);
    if (closed_)
        return std::unexpected(ChildLaunchRefusedError{});
    auto child = ChildProcess::start(spec);
    if (!child)
        return std::unexpected(child.error());
    running_.push_back(*child);
    return *child;
}

void OwnedChildren::finished(const std::shared_ptr<ChildProcess>& child) {
    std::lock_guard lock(mutex_);
    std::erase(running_, child);
}

int OwnedChildren::terminateAll(double waitingUpToSeconds) {
    std::vector<std::shared_ptr<ChildProcess>> snapshot;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        for (const auto& child : running_)
            if (child->isRunning())
                snapshot.push_back(child);
    }
    for (const auto& child : snapshot)
        child->terminate();

    auto stillRunning = [&] {
        return int(std::ranges::count_if(snapshot, [](const auto& child) { return child->isRunning(); }));
    };
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(waitingUpToSeconds));
    while (std::chrono::steady_clock::now() < deadline) {
        if (stillRunning() == 0)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return stillRunning();
}

bool OwnedChildren::isClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

int OwnedChildren::runningCount() const {
    std::lock_guard lock(mutex_);
    return int(running_.size());
}

} // namespace corvane
