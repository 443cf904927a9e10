#include "Support/QAHooks.h"

#include <mutex>

namespace corvane::QAHooks {

namespace {
std::mutex withheldMutex;
std::optional<QString> withheld;
} // namespace

std::optional<QString> withheldSummaryCallID() {
    std::lock_guard lock(withheldMutex);
    return withheld;
}

void setWithheldSummaryCallID(std::optional<QString> id) {
    std::lock_guard lock(withheldMutex);
    withheld = std::move(id);
}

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
