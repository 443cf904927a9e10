#include "Store/StoreQAHooks.h"

#include "Support/QA/QAHooks.h"

namespace corvane::QAHooks {

QList<CallRecord> withholdingSummaries(const QList<CallRecord>& records) {
    const auto id = withheldSummaryCallID();
    if (!id)
        return records;
    QList<CallRecord> result = records;
    for (CallRecord& record : result) {
        if (record.meta.id != *id || !record.summary)
            continue;
        record.meta.status = CallStatus::summarizing;
        record.meta.waitingFor.reset();
        record.meta.error.reset();
        record.summary.reset();
        record.processingOwner = OwnerState::live;
        record.canMoveToTrash = false;
    }
    return result;
}

} // namespace corvane::QAHooks
