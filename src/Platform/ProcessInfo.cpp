#include "Platform/ProcessInfo.h"

namespace corvane {

std::optional<ProcessSnapshot> ProcessInfo::snapshot(std::int32_t pid) const {
    if (!isRunning(pid))
        return std::nullopt;
    return ProcessSnapshot{processStart(pid), program(pid)};
}

QString formatProcessStart(std::uint64_t seconds, std::uint64_t microseconds) {
    return QString::asprintf("%llu.%06llu", static_cast<unsigned long long>(seconds),
                             static_cast<unsigned long long>(microseconds % 1'000'000));
}

} // namespace corvane
