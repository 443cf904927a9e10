#pragma once

#include "Platform/ProcessInfo.h"

#include <map>
#include <mutex>

namespace corvane {

// A process table that tests fill: each pid runs with the snapshot given to it.
class SimProcessInfo final : public ProcessInfo {
public:
    explicit SimProcessInfo(std::int32_t currentPid = 4242);

    void setRunning(std::int32_t pid, ProcessSnapshot snapshot);
    void setGone(std::int32_t pid);

    std::int32_t currentPid() const override;
    bool isRunning(std::int32_t pid) const override;
    std::optional<QString> processStart(std::int32_t pid) const override;
    std::optional<QString> program(std::int32_t pid) const override;

private:
    mutable std::mutex mutex_;
    std::int32_t currentPid_;
    std::map<std::int32_t, ProcessSnapshot> running_;
};

} // namespace corvane
