#include "Store/CallActivity.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
CallRecord recordWith(CallStatus status, RecordingOwnership recording = RecordingOwnership::none,
                      OwnerState processing = OwnerState::none, std::optional<QString> waitingFor = {}) {
    CallRecord record;
    record.meta.id = "call-1";
    record.meta.source.name = "Slack";
    record.meta.startedAt = "2026-03-04T09:15:02.345Z";
    record.meta.status = status;
    record.meta.waitingFor = std::move(waitingFor);
    record.recordingOwnership = recording;
    record.processingOwner = processing;
    record.folderName = "call-1";
    return record;
}
} // namespace

TEST(CallActivity, FollowsTheFirstRowThatHolds) {
    using O = RecordingOwnership;
    using P = OwnerState;
    using S = CallStatus;
    using A = CallActivity;
    struct Case {
        const char* row;
        CallRecord record;
        std::optional<QString> live;
        bool unfinalized;
        bool queued;
        CallActivity expected;
    };
    const Case cases[] = {
        {"done, whatever its locks", recordWith(S::done, O::unknown, P::live), "call-1", true, true,
         A::Settled{}},
        {"failed", recordWith(S::failed), {}, false, false, A::Settled{}},
        {"recorded and queued here, lock stale",
         recordWith(S::recorded, O::none, P::stale),
         {},
         false,
         true,
         A::Processing{}},
        {"transcribing, live processing lock",
         recordWith(S::transcribing, O::none, P::live),
         {},
         false,
         false,
         A::Processing{}},
        {"summarizing, unknown processing lock",
         recordWith(S::summarizing, O::none, P::unknown),
         {},
         false,
         false,
         A::CheckingOwnership{}},
        {"summarizing, waiting for a model",
         recordWith(S::summarizing, O::none, P::none, "model"),
         {},
         false,
         false,
         A::Waiting{Prerequisite::model}},
        {"recorded, waiting for the engine",
         recordWith(S::recorded, O::none, P::stale, "engine"),
         {},
         false,
         false,
         A::Waiting{Prerequisite::engine}},
        {"summarizing, nothing awaited", recordWith(S::summarizing), {}, false, false, A::NotFinished{}},
        {"recording, the live call, stale lock", recordWith(S::recording, O::stale), "call-1", false, false,
         A::LiveRecording{}},
        {"recording, owned here and unfinalized",
         recordWith(S::recording, O::ownedHere),
         {},
         true,
         false,
         A::NotFinished{}},
        {"recording, owned here", recordWith(S::recording, O::ownedHere), "other", false, false,
         A::RecordingWithoutControls{false}},
        {"recording, another copy",
         recordWith(S::recording, O::liveElsewhere),
         {},
         true,
         false,
         A::RecordingWithoutControls{true}},
        {"recording, unknown lock",
         recordWith(S::recording, O::unknown),
         {},
         false,
         false,
         A::CheckingOwnership{}},
        {"recording, no lock", recordWith(S::recording, O::none), {}, false, true, A::NotFinished{}},
        {"recording, stale lock", recordWith(S::recording, O::stale), {}, false, false, A::NotFinished{}},
    };
    for (const Case& c : cases) {
        const QSet<QString> unfinalized = c.unfinalized ? QSet<QString>{"call-1"} : QSet<QString>{};
        const QSet<QString> queued = c.queued ? QSet<QString>{"call-1"} : QSet<QString>{};
        EXPECT_EQ(CallActivity::of(c.record, c.live, unfinalized, queued), c.expected) << c.row;
    }
}

TEST(CallActivity, LabelsNameOnlyTheStatesThatNeedWords) {
    EXPECT_EQ(CallActivity(CallActivity::RecordingWithoutControls{true}).label(), "Recording");
    EXPECT_EQ(CallActivity(CallActivity::Waiting{}).label(), "Waiting for setup");
    EXPECT_EQ(CallActivity(CallActivity::CheckingOwnership{}).label(), "Checking recording ownership");
    EXPECT_EQ(CallActivity(CallActivity::NotFinished{}).label(), "Not finished");
    EXPECT_EQ(CallActivity(CallActivity::Processing{}).label(), std::nullopt);
    EXPECT_EQ(CallActivity(CallActivity::Settled{}).label(), std::nullopt);
}

TEST(CallRecord, DisplayTitlePrefersMetaThenSummaryThenTheSource) {
    CallSummary summary;
    summary.title = "Roadmap";
    struct Case {
        std::optional<QString> metaTitle;
        bool hasSummary;
        CallStatus status;
        RecordingOwnership ownership;
        const char* expected;
    };
    const Case cases[] = {
        {QString(""), true, CallStatus::done, RecordingOwnership::none, ""},
        {QString("Mine"), true, CallStatus::done, RecordingOwnership::none, "Mine"},
        {std::nullopt, true, CallStatus::done, RecordingOwnership::none, "Roadmap"},
        {std::nullopt, false, CallStatus::recording, RecordingOwnership::ownedHere, "Recording Slack"},
        {std::nullopt, false, CallStatus::recording, RecordingOwnership::liveElsewhere, "Recording Slack"},
        {std::nullopt, false, CallStatus::recording, RecordingOwnership::stale, "Slack call"},
        {std::nullopt, false, CallStatus::recorded, RecordingOwnership::none, "Slack call"},
    };
    for (const Case& c : cases) {
        CallRecord record = recordWith(c.status, c.ownership);
        record.meta.title = c.metaTitle;
        if (c.hasSummary)
            record.summary = summary;
        EXPECT_EQ(record.displayTitle(), c.expected);
    }
}
