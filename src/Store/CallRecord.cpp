#include "Store/CallRecord.h"

#include "Support/Notices/NoticeEvent.h"

#include "Support/Foundation/L10n.h"

namespace corvane {

bool CallRecord::recordingIsLive() const {
    return meta.status == CallStatus::recording && (recordingOwnership == RecordingOwnership::ownedHere ||
                                                    recordingOwnership == RecordingOwnership::liveElsewhere);
}

QString CallRecord::displayTitle() const {
    return corvane::displayTitle(meta, summary, recordingIsLive());
}

QString displayTitle(const CallMeta& meta, const std::optional<CallSummary>& summary, bool recordingIsLive) {
    if (meta.title)
        return *meta.title;
    if (summary)
        return summary->title;
    const char* format = recordingIsLive ? "Recording %@" : "%@ call";
    return L10n::filled(format, {meta.source.name});
}

NoticeEvent NoticeEvent::notesReady(const CallRecord& record) {
    return notesReady(record.displayTitle(), record.summary ? int(record.summary->actionItems.size()) : 0,
                      record.meta.durationSeconds, unreadableTrackNotice(record.meta));
}

} // namespace corvane
