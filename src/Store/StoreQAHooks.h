#pragma once

#include "Store/CallRecord.h"

#include <QList>

namespace corvane::QAHooks {

// The list the store publishes for the records a scan produced, in the same order. While the QA
// harness withholds a call's summary, that call (when it has a summary) reads as still being
// summarized: status "summarizing", no summary, nothing awaited, no error, a live processing
// owner and not movable to the Trash. Otherwise the records pass unchanged.
QList<CallRecord> withholdingSummaries(const QList<CallRecord>& records);

} // namespace corvane::QAHooks
