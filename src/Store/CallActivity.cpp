#include "Store/CallActivity.h"

#include "Support/Foundation/L10n.h"

namespace corvane {

CallActivity CallActivity::of(const CallRecord& record, const std::optional<QString>& liveCallID,
                              const QSet<QString>& unfinalized, const QSet<QString>& locallyQueued) {
    const QString& id = record.id();
    switch (record.meta.status) {
    case CallStatus::done:
    case CallStatus::failed:
        return Settled{};
    case CallStatus::recorded:
    case CallStatus::transcribing:
    case CallStatus::summarizing:
        if (locallyQueued.contains(id) || record.processingOwner == OwnerState::live)
            return Processing{};
        if (record.processingOwner == OwnerState::unknown)
            return CheckingOwnership{};
        if (record.meta.waitingFor)
            return Waiting{fromWaitingFor(record.meta.waitingFor)};
        return NotFinished{};
    case CallStatus::recording:
        break;
    }
    if (liveCallID == id)
        return LiveRecording{};
    switch (record.recordingOwnership) {
    case RecordingOwnership::ownedHere:
        if (unfinalized.contains(id))
            return NotFinished{};
        return RecordingWithoutControls{false};
    case RecordingOwnership::liveElsewhere:
        return RecordingWithoutControls{true};
    case RecordingOwnership::unknown:
        return CheckingOwnership{};
    case RecordingOwnership::none:
    case RecordingOwnership::stale:
        break;
    }
    return NotFinished{};
}

std::optional<QString> CallActivity::label() const {
    struct Labels {
        std::optional<QString> operator()(const RecordingWithoutControls&) const {
            return L10n::text("Recording");
        }
        std::optional<QString> operator()(const Waiting&) const { return L10n::text("Waiting for setup"); }
        std::optional<QString> operator()(const LiveRecording&) const { return L10n::text("Recording"); }
        std::optional<QString> operator()(const CheckingOwnership&) const {
            return L10n::text("Checking recording ownership");
        }
        std::optional<QString> operator()(const NotFinished&) const { return L10n::text("Not finished"); }
        std::optional<QString> operator()(const Processing&) const { return std::nullopt; }
        std::optional<QString> operator()(const Settled&) const { return std::nullopt; }
    };
    return std::visit(Labels{}, value_);
}

} // namespace corvane
