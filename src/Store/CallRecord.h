#pragma once

#include "Store/CallModels.h"
#include "Store/CallSummary.h"
#include "Support/Locks/LockOwner.h"

#include <QString>

#include <optional>

namespace corvane {

// Who holds a call's ".recording.lock".
enum class RecordingOwnership {
    // No lock, or the call no longer records.
    none,
    // The lock names this process and a token that this process holds.
    ownedHere,
    // A live process other than this one holds it (another running copy).
    liveElsewhere,
    // The holder is gone, or the lock names this process without a token that it holds.
    stale,
    // The lock cannot be read, or its holder's liveness cannot be established.
    unknown,
};

// One call as the store lists it.
struct CallRecord {
    CallMeta meta;
    std::optional<CallSummary> summary;
    RecordingOwnership recordingOwnership = RecordingOwnership::none;
    OwnerState processingOwner = OwnerState::none;
    // Settled, and neither lock is held, unknown or unreadable.
    bool canMoveToTrash = false;
    // The name of the folder under <home>/calls that the scan found the call in. Every operation on
    // the call's files acts on this folder, never on a path made from the id.
    QString folderName;

    const QString& id() const { return meta.id; }
    // The status is "recording" and this process or another live one holds the lock.
    bool recordingIsLive() const;
    QString displayTitle() const;

    bool operator==(const CallRecord&) const = default;
};

// The title a call is shown with: meta.json's title (even empty), else the summary's title (even
// empty), else "Recording <app>" while the recording is live, else "<app> call".
QString displayTitle(const CallMeta& meta, const std::optional<CallSummary>& summary, bool recordingIsLive);

} // namespace corvane
