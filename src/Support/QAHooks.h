#pragma once

#include "Store/CallRecord.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::QAHooks {

// The list the store publishes for the records a scan produced, in the same order. While the QA
// harness withholds a call's summary, that call (when it has a summary) reads as still being
// summarized: status "summarizing", no summary, nothing awaited, no error, a live processing
// owner and not movable to the Trash. Otherwise the records pass unchanged.
QList<CallRecord> withholdingSummaries(const QList<CallRecord>& records);

// The call whose summary the harness withholds; absent while none is.
std::optional<QString> withheldSummaryCallID();
void setWithheldSummaryCallID(std::optional<QString> id);

} // namespace corvane::QAHooks
