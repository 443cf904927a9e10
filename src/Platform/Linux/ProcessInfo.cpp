#include "Platform/ProcessInfo.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

namespace corvane {

namespace {

// The process start is the start time in clock ticks since boot (field 22 of /proc/<pid>/stat).
// Ticks since boot, unlike a wall-clock time, do not move when the system clock is set, so the
// same process always reads the same text.
// The fields of /proc/<pid>/stat after the command name: fields[0] is the state (field 3).
std::optional<QList<QByteArray>> statFields(std::int32_t pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.read(4096);
    // The command name (field 2) is in parentheses and may itself hold spaces and parentheses.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    return stat.mid(close + 1).simplified().split(' ');
}

std::optional<QString> startOf(std::int32_t pid) {
    const auto read = statFields(pid);
    if (!read)
        return std::nullopt;
    const QList<QByteArray>& fields = *read;
    // fields[0] is the state (field 3); the start time is field 22.
    constexpr qsizetype startIndex = 22 - 3;
    if (fields.size() <= startIndex)
        return std::nullopt;
    bool ok = false;
    const qulonglong ticks = fields[startIndex].toULongLong(&ok);
    const long hz = sysconf(_SC_CLK_TCK);
    if (!ok || hz <= 0)
        return std::nullopt;
    const auto perSecond = static_cast<qulonglong>(hz);
    return formatProcessStart(ticks / perSecond, (ticks % perSecond) * 1'000'000 / perSecond);
}

std::optional<QString> programOf(std::int32_t pid) {
    const QByteArray link = QStringLiteral("/proc/%1/exe").arg(pid).toLocal8Bit();
    QByteArray buffer(PATH_MAX, '\0');
    const ssize_t length = readlink(link.constData(), buffer.data(), buffer.size());
    if (length <= 0 || length >= buffer.size())
        return std::nullopt;
    buffer.truncate(length);
    // A replaced or removed executable reads with this suffix; the holder is still the same program.
    static const QByteArray deleted = " (deleted)";
    if (buffer.endsWith(deleted))
        buffer.chop(deleted.size());
    return QString::fromUtf8(buffer);
}

class LinuxProcessInfo final : public ProcessInfo {
public:
    std::int32_t currentPid() const override { return static_cast<std::int32_t>(getpid()); }

    bool isRunning(std::int32_t pid) const override {
        // kill() with 0 or a negative pid addresses process groups, never one process.
        if (pid <= 0)
            return false;
        if (kill(pid, 0) != 0 && errno != EPERM)
            return false;
        // A process that has exited but is not reaped yet (a zombie) still answers kill(); it no
        // longer holds anything.
        const auto fields = statFields(pid);
        return !(fields && !fields->isEmpty() && fields->front() == "Z");
    }

    std::optional<QString> processStart(std::int32_t pid) const override {
        return pid > 0 ? startOf(pid) : std::nullopt;
    }

    std::optional<QString> program(std::int32_t pid) const override {
        return pid > 0 ? programOf(pid) : std::nullopt;
    }
};

} // namespace

ProcessInfo& ProcessInfo::system() {
    static LinuxProcessInfo info;
    return info;
}

} // namespace corvane
