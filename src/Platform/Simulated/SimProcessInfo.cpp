#include "Platform/Simulated/SimProcessInfo.h"

namespace corvane {

SimProcessInfo::SimProcessInfo(std::int32_t currentPid) : currentPid_(currentPid) {}

void SimProcessInfo::setRunning(std::int32_t pid, ProcessSnapshot snapshot) {
    std::lock_guard lock(mutex_);
    running_[pid] = std::move(snapshot);
}

void SimProcessInfo::setGone(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    running_.erase(pid);
}

std::int32_t SimProcessInfo::currentPid() const {
    return currentPid_;
}

bool SimProcessInfo::isRunning(std::int32_t pid) const {
    std::lock_guard lock(mutex_);
    return running_.contains(pid);
}

std::optional<QString> SimProcessInfo::processStart(std::int32_t pid) const {
    std::lock_guard lock(mutex_);
    const auto it = running_.find(pid);
    return it == running_.end() ? std::nullopt : it->second.processStart;
}

std::optional<QString> SimProcessInfo::program(std::int32_t pid) const {
    std::lock_guard lock(mutex_);
    const auto it = running_.find(pid);
    return it == running_.end() ? std::nullopt : it->second.program;
}

} // namespace corvane
