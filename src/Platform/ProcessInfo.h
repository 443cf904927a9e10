#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace corvane {

// What the process table says about a running pid; a field is absent when it could not be told.
struct ProcessSnapshot {
    std::optional<QString> processStart;
    std::optional<QString> program;
    bool operator==(const ProcessSnapshot&) const = default;
};

// The process table: enough to describe this process in a lock file and to judge another one's.
class ProcessInfo {
public:
    virtual ~ProcessInfo() = default;

    virtual std::int32_t currentPid() const = 0;
    // Whether a process with the pid runs; one that this user may not signal counts as running.
    // A pid of 0 or less never names a process.
    virtual bool isRunning(std::int32_t pid) const = 0;
    // The start time as "<seconds>.<six digits>": seconds with no leading zeros, the fraction
    // always six digits. Comparable as text between two readings of the same process.
    virtual std::optional<QString> processStart(std::int32_t pid) const = 0;
    // The absolute path of the executable.
    virtual std::optional<QString> program(std::int32_t pid) const = 0;

    // Absent when no process has the pid; otherwise its start and program as far as known.
    std::optional<ProcessSnapshot> snapshot(std::int32_t pid) const;

    // The machine's process table.
    static ProcessInfo& system();
};

// Formats a start time given in whole seconds and microseconds.
QString formatProcessStart(std::uint64_t seconds, std::uint64_t microseconds);

} // namespace corvane
