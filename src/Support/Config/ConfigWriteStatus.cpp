#include "Support/Config/ConfigWriteStatus.h"

#include "Support/Foundation/MainThreadObject.h"

namespace corvane {

ConfigWriteStatus& ConfigWriteStatus::shared() {
    static ConfigWriteStatus* status = onMainThread(new ConfigWriteStatus);
    return *status;
}

void ConfigWriteStatus::record(const std::expected<void, CorvaneConfig::Error>& result) {
    std::optional<QString> next;
    if (!result)
        next = CorvaneConfig::describe(result.error());
    if (next == error_)
        return;
    error_ = std::move(next);
    emit errorChanged();
}

} // namespace corvane
