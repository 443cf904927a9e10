#include "Pipeline/RecoveryEvent.h"
#include "Pipeline/ProcessingIntent.h"
#include "Pipeline/RecoverySweep.h"
#include "Support/Foundation/L10n.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane;

namespace {
RecoveryEvent event(const char* line) {
    auto parsed = RecoveryEvent::parse(QString::fromUtf8(line));
    EXPECT_TRUE(parsed) << line;
    return parsed.value_or(RecoveryEvent{});
}

RecoveryEvent recovered(const char* id, std::optional<double> seconds, std::optional<QString> source = {},
                        std::optional<QString> waitingFor = {}) {
    RecoveryEvent e;
    e.kind = RecoveryEvent::Kind::recovered;
    e.id = QString::fromUtf8(id);
    e.durationSeconds = seconds;
    e.source = std::move(source);
    e.waitingFor = std::move(waitingFor);
    return e;
}
} // namespace

TEST(RecoveryEvent, ParsesEveryKindAndItsFields) {
    const auto full = event(R"({"event":"recovered","id":"C1","source":"Slack","durationSeconds":12.5,)"
                            R"("waitingFor":"model","message":"saved","extra":[1]})");
    EXPECT_EQ(full, (RecoveryEvent{RecoveryEvent::Kind::recovered, "C1", "Slack", 12.5, "model", "saved"}));
    EXPECT_EQ(event(R"({"event":"ownership-unknown","id":"C"})").kind, RecoveryEvent::Kind::ownershipUnknown);
    for (int i = 0; i <= int(RecoveryEvent::Kind::ownershipUnknown); ++i) {
        const auto kind = RecoveryEvent::Kind(i);
        const auto line = QStringLiteral(R"({"event":"%1"})").arg(rawValue(kind));
        ASSERT_TRUE(RecoveryEvent::parse(line)) << line.toStdString();
        EXPECT_EQ(RecoveryEvent::parse(line)->kind, kind);
    }
}

TEST(RecoveryEvent, MistypedFieldsAreLeftEmptyAndTheReasonStandsInForTheMessage) {
    const auto e = event(R"({"event":"error","id":7,"source":null,"durationSeconds":"12","message":3,)"
                         R"("reason":"meta.json is damaged"})");
    EXPECT_EQ(e.kind, RecoveryEvent::Kind::error);
    EXPECT_EQ(e.id, std::nullopt);
    EXPECT_EQ(e.source, std::nullopt);
    EXPECT_EQ(e.durationSeconds, std::nullopt);
    EXPECT_EQ(e.message, "meta.json is damaged");
    EXPECT_EQ(event(R"({"event":"error","message":"m","reason":"r"})").message, "m");
    EXPECT_EQ(event(R"({"event":"progress","durationSeconds":1e308})").durationSeconds, 1e308);
}

TEST(RecoveryEvent, LinesThatAreNoEventGiveNone) {
    for (const char* line :
         {"", "Recovering C1", R"(["event","recovered"])", R"({"event":"Recovered"})",
          R"({"event":"imported","id":"C"})", R"({"event":1})", R"({"id":"C"})", R"({"event":"ready")", " "})
        EXPECT_FALSE(RecoveryEvent::parse(QString::fromUtf8(line))) << line;
    // Surrounding blanks are valid JSON white space.
    EXPECT_TRUE(RecoveryEvent::parse(QStringLiteral(" {\"event\":\"ready\"} ")));
}

TEST(ImportEvent, NeedsTheImportedEventAndATextID) {
    EXPECT_EQ(ImportEvent::parse(R"({"event":"imported","id":"2026-01-01-x"})"), ImportEvent{"2026-01-01-x"});
    for (const char* line :
         {R"({"event":"imported"})", R"({"event":"imported","id":42})", R"({"event":"recovered","id":"C"})",
          "imported C", R"({"event":"imported","id":null})"})
        EXPECT_FALSE(ImportEvent::parse(QString::fromUtf8(line))) << line;
}

TEST(RecoverySweep, RoundedDuration) {
    struct Case {
        double seconds;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case c :
         {Case{0, "2 seconds"}, Case{1.4, "2 seconds"}, Case{4.5, "5 seconds"}, Case{9.4, "9 seconds"},
          Case{10, "10 seconds"}, Case{14.9, "10 seconds"}, Case{15, "20 seconds"}, Case{89.9, "90 seconds"},
          Case{90, "2 minutes"}, Case{7199, "120 minutes"}, Case{7200, "2 hours"}, Case{9000, "3 hours"},
          Case{nan, "2 seconds"}, Case{-5, "2 seconds"}, Case{inf, "2 seconds"}, Case{-inf, "2 seconds"}})
        EXPECT_EQ(RecoverySweep::roundedDuration(c.seconds), c.text) << c.seconds;
    // Far beyond any recording: still a count of hours, not an overflowed integer.
    EXPECT_TRUE(RecoverySweep::roundedDuration(1e300).endsWith(" hours"));
    EXPECT_FALSE(RecoverySweep::roundedDuration(1e300).startsWith('-'));
}

TEST(RecoverySweep, NoticeWordingByCountSourceAndWaiting) {
    struct Case {
        QList<RecoveryEvent> events;
        const char* text;
        std::optional<QString> callID;
        const char* eventID;
    };
    const Case cases[] = {
        {{recovered("C", 120, "Slack")},
         "About 2 minutes were saved from the Slack call. Writing the notes now.",
         "C",
         "recovered|C"},
        {{recovered("C", 30, "Zoom", "model")},
         "About 30 seconds were saved from the Zoom call. Waiting for setup.",
         "C",
         "recovered|C"},
        {{recovered("C", std::nullopt)},
         "About 2 seconds were saved from your call. Writing the notes now.",
         "C",
         "recovered|C"},
        {{recovered("C", 50, {}, "engine")},
         "About 50 seconds were saved from your call. Waiting for setup.",
         "C",
         "recovered|C"},
        {{recovered("b", 60, "Slack", "model"), recovered("a", 60, "Zoom")},
         "About 2 minutes were saved from 2 calls. Writing the notes now.",
         std::nullopt,
         "recovered|a,b"},
        {{recovered("b", 3600, {}, "model"), recovered("a", 3600, {}, "model"),
          recovered("c", 3600, {}, "engine")},
         "About 3 hours were saved from 3 calls. Waiting for setup.",
         std::nullopt,
         "recovered|a,b,c"},
    };
    for (const auto& c : cases) {
        RecoverySweep sweep;
        for (const auto& e : c.events)
            sweep.record(e);
        const auto notice = sweep.notice();
        ASSERT_TRUE(notice) << c.text;
        EXPECT_EQ(*notice, (RecoverySweep::Notice{c.text, c.callID, c.eventID}));
    }
}

TEST(RecoverySweep, CountsOnlyRecoveredEventsWithAnID) {
    RecoverySweep sweep;
    EXPECT_FALSE(sweep.notice());
    auto withoutID = recovered("x", 5000);
    withoutID.id.reset();
    sweep.record(withoutID);
    auto ready = recovered("r", 5000);
    ready.kind = RecoveryEvent::Kind::ready;
    sweep.record(ready);
    EXPECT_FALSE(sweep.notice());
    sweep.record(recovered("C", 10));
    EXPECT_EQ(sweep.notice()->text, "About 10 seconds were saved from your call. Writing the notes now.");
    // A huge duration neither overflows nor wraps the count.
    sweep.record(recovered("D", std::numeric_limits<double>::max()));
    sweep.record(recovered("E", std::numeric_limits<double>::max()));
    EXPECT_EQ(sweep.notice()->text, "About 2 seconds were saved from 3 calls. Writing the notes now.");
}

TEST(ProcessingIntent, RetryRuleAndArguments) {
    using K = Failure::Kind;
    struct Case {
        CallStatus status;
        std::optional<K> failure;
        bool transcript;
        ProcessingIntent intent;
    };
    for (const Case c : {Case{CallStatus::summarizing, std::nullopt, true, ProcessingIntent::summarizeOnly},
                         Case{CallStatus::summarizing, std::nullopt, false, ProcessingIntent::resume},
                         Case{CallStatus::failed, K::claudeLogin, true, ProcessingIntent::summarizeOnly},
                         Case{CallStatus::failed, K::claudeMissing, true, ProcessingIntent::summarizeOnly},
                         Case{CallStatus::failed, K::claudeError, true, ProcessingIntent::summarizeOnly},
                         Case{CallStatus::failed, K::claudeError, false, ProcessingIntent::resume},
                         Case{CallStatus::failed, K::engineOutput, true, ProcessingIntent::resume},
                         Case{CallStatus::transcribing, std::nullopt, true, ProcessingIntent::resume},
                         Case{CallStatus::recorded, std::nullopt, false, ProcessingIntent::resume}})
        EXPECT_EQ(ProcessingIntents::retry(c.status, c.failure, c.transcript), c.intent) << int(c.status);
    EXPECT_EQ(ProcessingIntents::arguments(ProcessingIntent::resume, "C"),
              (QStringList{"process", "C", "--resume"}));
    EXPECT_EQ(ProcessingIntents::arguments(ProcessingIntent::summarizeOnly, "C"),
              (QStringList{"process", "C", "--only", "summarize"}));
    EXPECT_EQ(ProcessingIntents::arguments(ProcessingIntent::again, "C"), (QStringList{"process", "C"}));
}

TEST(L10n, CountUsesThePluralFormsOfTheTable) {
    EXPECT_EQ(L10n::count("%lld calls", 1), "1 call");
    EXPECT_EQ(L10n::count("%lld calls", 3), "3 calls");
    EXPECT_EQ(L10n::count("%lld unknown things", 1), "1 unknown things");
    EXPECT_EQ(L10n::filled("%@ and %@", {"a"}), "a and ");
}
