// The application model's processing road as start-up installs it, over the fake tool.
#include "AppModelHarness.h"
#include "Pipeline/ProcessingCoordinator.h"
#include "Store/CallStore.h"

using namespace corvane;
using namespace corvane::test;

namespace {

void writeCall(const QString& id, const char* status, const char* error = nullptr) {
    QJsonObject meta{{"id", id},
                     {"source", QJsonObject{{"name", "Slack"}}},
                     {"startedAt", "2026-01-01T10:00:00Z"},
                     {"status", status}};
    if (error)
        meta.insert("error", error);
    QDir().mkpath(home() + "/calls/" + id);
    writeFile(home() + "/calls/" + id + "/meta.json", QJsonDocument(meta).toJson());
}

using ProcessingRoad = AppModelHarness;

} // namespace

TEST_F(ProcessingRoad, WritingNotesAgainTakesTheRetryRuleAndQuittingStopsNewRuns) {
    writeCall("Summary", "failed", "claude reported an error: overloaded");
    writeFile(home() + "/calls/Summary/transcript.json", "{}");
    writeCall("Engine", "failed", "whisper-cli finished without writing a transcript");
    writeFile(home() + "/calls/Engine/transcript.json", "{}");
    startModel();
    ASSERT_TRUE(processEventsUntil([&] { return model->store().calls().size() == 2; }));

    model->writeNotes("Summary");
    model->writeNotes("Engine");
    EXPECT_EQ(model->locallyQueued(), (QSet<QString>{"Summary", "Engine"}));
    ASSERT_TRUE(waitForToolRun("process Summary --only summarize"));
    ASSERT_TRUE(waitForToolRun("process Engine --resume"));
    ASSERT_TRUE(processEventsUntil([&] { return model->locallyQueued().isEmpty(); }));

    model->prepareToQuit();
    model->writeNotes("Engine");
    model->recover();
    settle();
    EXPECT_TRUE(model->locallyQueued().isEmpty());
    EXPECT_EQ(toolRuns().count("process Engine --resume"), 1);
}

TEST_F(ProcessingRoad, AFailureSeenByTheStoreLightsAttentionUntilTheCallIsSelected) {
    writeCall("C", "transcribing");
    startModel();
    ASSERT_TRUE(processEventsUntil([&] { return model->store().record("C").has_value(); }));
    writeCall("C", "failed", "ffmpeg exited with status 1");
    model->store().reload();
    ASSERT_TRUE(processEventsUntil([&] { return surfaces.count<NoticeEvent::NotesFailed>() == 1; }));
    EXPECT_TRUE(model->processing().attentionReasons().contains(AttentionReason::failedCall("C")));
    const auto posted =
        std::find_if(surfaces.posted.begin(), surfaces.posted.end(), [](const RecordingSurfaces::Posted& p) {
            return p.event.as<NoticeEvent::NotesFailed>();
        });
    EXPECT_EQ(posted->callID, "C");
    EXPECT_EQ(posted->actionLabel, "Try Again");
    model->setSelectedCallID(QString("C"));
    EXPECT_FALSE(model->processing().attentionReasons().contains(AttentionReason::failedCall("C")));
}
