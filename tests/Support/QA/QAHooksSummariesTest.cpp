#include "Store/StoreQAHooks.h"
#include "Support/QA/QAHooks.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
CallRecord settled(const QString& id, bool withSummary) {
    CallRecord record;
    record.meta.id = id;
    record.meta.status = CallStatus::failed;
    record.meta.waitingFor = "model";
    record.meta.error = "boom";
    record.meta.title = "Kept";
    record.canMoveToTrash = true;
    record.folderName = id;
    if (withSummary)
        record.summary = CallSummary{};
    return record;
}
} // namespace

TEST(QAHooks, PassesRecordsThroughWhileNoSummaryIsWithheld) {
    const QList<CallRecord> records{settled("a", true), settled("b", false)};
    EXPECT_EQ(QAHooks::withholdingSummaries(records), records);
}

TEST(QAHooks, AWithheldSummaryReadsAsStillBeingWritten) {
    const QList<CallRecord> records{settled("a", true), settled("b", true), settled("c", false)};
    QAHooks::setWithheldSummaryCallID("b");
    const auto published = QAHooks::withholdingSummaries(records);
    QAHooks::setWithheldSummaryCallID(std::nullopt);

    ASSERT_EQ(published.size(), 3);
    EXPECT_EQ(published[0], records[0]);
    EXPECT_EQ(published[2], records[2]);
    CallRecord expected = records[1];
    expected.meta.status = CallStatus::summarizing;
    expected.meta.waitingFor.reset();
    expected.meta.error.reset();
    expected.summary.reset();
    expected.processingOwner = OwnerState::live;
    expected.canMoveToTrash = false;
    EXPECT_EQ(published[1], expected);

    QAHooks::setWithheldSummaryCallID("c");
    EXPECT_EQ(QAHooks::withholdingSummaries(records), records) << "a call without a summary stays as it is";
    QAHooks::setWithheldSummaryCallID(std::nullopt);
}
