#pragma once

#include "Audio/RecordedTrack.h"
#include "Audio/RecorderError.h"
#include "Store/CallRecord.h"

#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace corvane::QAHooks {

// Fails with RecorderError "QA: the <track> track was asked to fail" while CORVANE_TEST_FAIL_TRACK
// names the track ("mic" or "system"). The environment is read on every call.
std::expected<void, RecorderError> failTrackIfRequested(RecordedTrack track);

// The list the store publishes for the records a scan produced, in the same order. While the QA
// harness withholds a call's summary, that call (when it has a summary) reads as still being
// summarized: status "summarizing", no summary, nothing awaited, no error, a live processing
// owner and not movable to the Trash. Otherwise the records pass unchanged.
QList<CallRecord> withholdingSummaries(const QList<CallRecord>& records);

// The call whose summary the harness withholds; absent while none is.
std::optional<QString> withheldSummaryCallID();
void setWithheldSummaryCallID(std::optional<QString> id);

} // namespace corvane::QAHooks
