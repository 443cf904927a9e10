#pragma once

#include "Platform/ProcessInfo.h"
#include "Support/Foundation/Date.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

namespace corvane {

// The holder of a lock file: ".recording.lock" (this application) or ".processing.lock" (the
// command line tool).
struct LockOwner {
    std::int32_t pid = 0;
    std::optional<QString> processStart = std::nullopt;
    std::optional<QString> program = std::nullopt;
    // The recording lease's token; it plays no part in liveness.
    std::optional<QString> token = std::nullopt;

    bool operator==(const LockOwner&) const = default;

    bool hasVerifiableIdentity() const;

    // Compact JSON with absent fields left out and slashes written as "\/".
    QByteArray encode() const;
    QJsonObject toJson() const;
    // Strict: "pid" an integer in 1...2^31-1, the other keys strings or null; other keys ignored.
    static std::expected<LockOwner, QString> fromJson(const QJsonObject& object);
};

// Whether the holder of a lock still runs. `none` is the scan's word for "no lock file";
// liveness never gives it.
enum class OwnerState { none, live, stale, unknown };

// What reading a lock file found.
class LockFileContents {
public:
    enum class Kind { owner, missing, malformed };

    static LockFileContents missing() { return LockFileContents(Kind::missing, {}); }
    static LockFileContents malformed() { return LockFileContents(Kind::malformed, {}); }
    static LockFileContents of(LockOwner owner) { return LockFileContents(Kind::owner, std::move(owner)); }

    Kind kind() const { return kind_; }
    // The owner when kind() is `owner`.
    const std::optional<LockOwner>& owner() const { return owner_; }

    bool operator==(const LockFileContents&) const = default;

private:
    LockFileContents(Kind kind, std::optional<LockOwner> owner) : kind_(kind), owner_(std::move(owner)) {}
    Kind kind_;
    std::optional<LockOwner> owner_;
};

namespace LockFile {

using Contents = LockFileContents;
// The snapshot of a running pid, or absent when no process has it.
using Lookup = std::function<std::optional<ProcessSnapshot>(std::int32_t pid)>;

// The largest lock file read; anything bigger is not a lock file.
inline constexpr qint64 maximumSize = 64 * 1024;

// Reads one lock file: the bare pid form or the JSON form. Never fails.
Contents read(const QString& path);
// Reads lock-file bytes as read() does.
Contents parse(const QByteArray& bytes);

// Judges whether the holder still runs.
OwnerState liveness(const LockOwner& owner, const Lookup& lookup);

// How long a lock file whose owner cannot be read still counts as held: far longer than the moment
// between creating a lock file and writing its owner into it.
inline constexpr double unreadableGraceSeconds = 10;

// Who holds a lock, as the application and the command line tool both judge it: `none` without a
// file; the liveness of a readable owner; for a file whose owner cannot be read (empty or garbled,
// as a power cut between creating and writing it leaves it), `unknown` while it was touched within
// the grace before `now` (by its modification date), `stale` after (also when its date cannot be
// read).
OwnerState judge(const Contents& contents, std::optional<Date> modified, const Lookup& lookup, Date now);
// Reads the file and its date, then judges it.
OwnerState judge(const QString& path, const Lookup& lookup, Date now);

// The lookup over a process table (by default the machine's).
Lookup lookup(const ProcessInfo& processes = ProcessInfo::system());

} // namespace LockFile

namespace ProcessIdentity {

// This process as a lock owner, without a token; computed once.
const LockOwner& current();

// The description of the process with the pid in the given process table, without a token.
LockOwner describe(std::int32_t pid, const ProcessInfo& processes = ProcessInfo::system());

} // namespace ProcessIdentity

} // namespace corvane
