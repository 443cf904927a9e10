// The slow ends of sleep and quit: a stop that outlasts its wait, a tool that ignores SIGTERM.
#include "AppModelHarness.h"

#include <signal.h>

using namespace corvane;
using namespace corvane::test;

namespace {
class SleepWakeQuitRoad : public AppModelHarness {};
} // namespace

TEST_F(SleepWakeQuitRoad, AStopThatOutlastsTheSleepWaitStaysRecoverableAndItsLateFinishIsProcessed) {
    startValidated();
    model->startRecording(std::nullopt, "Manual", "the menu");
    waitForLiveRecording();
    const QString callID = *model->recording()->callID;
    {
        std::lock_guard lock(finalization->mutex);
        finalization->holdMs = 4000; // beyond the 3 s the sleep handler waits
    }
    sleep.post(SleepMonitor::Event::willSleep);
    EXPECT_EQ(logLines("the recording did not stop before sleep"),
              QStringList{"ERROR the recording did not stop before sleep, it stays recoverable"});
    EXPECT_TRUE(processed.isEmpty());
    EXPECT_TRUE(sleep.isHoldingSleep()) << "the stop has not finished";
    EXPECT_TRUE(QFile::exists(home() + "/calls/" + callID + "/.recording.lock"));

    EXPECT_TRUE(processEventsUntil([&] { return processed == QStringList{callID + " resume"}; }, 10'000));
    EXPECT_EQ(meta(callID).value("endedBy").toString(), "sleep");
    EXPECT_FALSE(sleep.isHoldingSleep());
}

TEST_F(SleepWakeQuitRoad, QuitCountsAToolThatIgnoresTerminationAndLeavesItsCallForRecovery) {
    qputenv("FAKE_SCENARIO", R"({"process": {"hang": true, "onTerm": "ignore"}})");
    startValidated(false);
    model->startRecording(std::nullopt, "Manual", "the menu");
    waitForLiveRecording();
    const QString first = *model->recording()->callID;
    model->stopRecording("stop");
    ASSERT_TRUE(waitForToolRun("process " + first + " --resume"));

    model->prepareToQuit();
    EXPECT_EQ(logLines("1 background tasks"),
              QStringList{
                  "INFO 1 background tasks were still stopping when Corvane quit, their progress is saved"});
    EXPECT_TRUE(logLines("stopped ").filter("before quitting").isEmpty()) << "nothing was recording";
    model->prepareToQuit();
    EXPECT_EQ(logLines("1 background tasks").size(), 1) << "quitting runs once";

    // The tool that would not stop must not outlive the test.
    for (const auto& line : readFile(home() + "/journal.jsonl").split('\n')) {
        const auto entry = QJsonDocument::fromJson(line).object();
        if (entry.value("kind").toString() == "invocation" && entry.value("pgid").toInteger() > 0)
            ::killpg(pid_t(entry.value("pgid").toInteger()), SIGKILL);
    }
}
