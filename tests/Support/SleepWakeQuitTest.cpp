#include "GateTestLog.h"

#include "Support/SleepWakeQuit.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
// The model's side as a record of what was asked of it.
struct Model {
    bool recording = false;
    SynchronousStop answer = SynchronousStop::finished(std::nullopt);
    CaptureController::StopCompletion late;
    int stillRunning = 0;
    std::vector<QString> steps;

    SleepWakeQuit power{SleepWakeQuit::Host{
        [this] { steps.push_back("cancel check"); },
        [this] { steps.push_back("dismiss prompts"); },
        [this] { steps.push_back("withdraw"); },
        [this] { steps.push_back("clear pending"); },
        [this] { steps.push_back("clear attempt"); },
        [this] { return recording; },
        [this] { steps.push_back("end presentation"); },
        [this](const QString& reason, double timeout, CaptureController::StopCompletion whenLate) {
            steps.push_back("stop " + reason + " " + QString::number(timeout));
            late = std::move(whenLate);
            return answer;
        },
        [this](const std::optional<RecordingStop>& stop) {
            steps.push_back("finish " + (stop ? stop->callID : QString("none")));
        },
        [this] { steps.push_back("release sleep"); },
        [this] { steps.push_back("reset detection"); },
        [this] { steps.push_back("evaluate"); },
        [this] { steps.push_back("stop timers"); },
        [this](double seconds) { steps.push_back("stop roster " + QString::number(seconds)); },
        [this](double seconds) {
            steps.push_back("terminate " + QString::number(seconds));
            return stillRunning;
        },
    }};
};
} // namespace

TEST(SleepWakeQuit, SleepWithoutARecordingSuspendsOnceAndWakeStartsAfresh) {
    Model model;
    model.power.resumeAfterWake(); // a wake without a sleep
    EXPECT_TRUE(model.steps.empty());
    model.power.prepareForSleep();
    model.power.prepareForSleep();
    EXPECT_TRUE(model.power.detectionSuspended());
    EXPECT_EQ(model.steps,
              (std::vector<QString>{"cancel check", "dismiss prompts", "withdraw", "clear pending"}));

    model.steps.clear();
    model.power.resumeAfterWake();
    model.power.resumeAfterWake();
    EXPECT_FALSE(model.power.detectionSuspended());
    EXPECT_EQ(model.steps, (std::vector<QString>{"reset detection", "evaluate"}));
    EXPECT_EQ(test::appLogLines(),
              (QStringList{"INFO the Mac is going to sleep, detection is suspended until it wakes",
                           "INFO the Mac woke, starting a new detection cycle"}));
}

TEST(SleepWakeQuit, SleepStopsTheRecordingWithSleepAndHandsTheStopOn) {
    Model model;
    model.recording = true;
    model.answer = SynchronousStop::finished(RecordingStop{"call-1", std::nullopt});
    model.power.prepareForSleep();
    EXPECT_EQ(model.steps,
              (std::vector<QString>{"cancel check", "dismiss prompts", "withdraw", "clear pending",
                                    "end presentation", "stop sleep 3", "release sleep", "finish call-1"}));
    ASSERT_TRUE(model.late);
}

TEST(SleepWakeQuit, ASleepStopThatTakesTooLongStaysRecoverableAndItsLateFinishIsHandled) {
    Model model;
    model.recording = true;
    model.answer = SynchronousStop::expired();
    model.power.prepareForSleep();
    EXPECT_EQ(model.steps.back(), "stop sleep 3") << "nothing finished, the hold is kept";
    EXPECT_EQ(test::countLines("ERROR the recording did not stop before sleep, it stays recoverable"), 1);
    model.late(RecordingStop{"call-2", std::nullopt});
    EXPECT_EQ(model.steps.back(), "finish call-2");
    EXPECT_EQ(model.steps.end()[-2], "release sleep");
}

TEST(SleepWakeQuit, QuitStopsWithinItsLimitsAndLogsWhatCouldNotFinish) {
    struct Case {
        SynchronousStop stop;
        int stillRunning;
        QStringList lines;
    };
    const RecordingStop finalized{"call-3", std::nullopt};
    const RecordingStop unfinalized{"call-4", PlatformError{}};
    for (const Case& c : {
             Case{SynchronousStop::finished(finalized), 0, {"INFO stopped call-3 before quitting"}},
             Case{SynchronousStop::finished(unfinalized),
                  0,
                  {"INFO call-4 was not finalized before quitting, it stays recoverable"}},
             Case{SynchronousStop::expired(),
                  0,
                  {"ERROR the recording did not stop within 3 seconds of quitting, it stays recoverable"}},
             Case{SynchronousStop::finished(std::nullopt),
                  1,
                  {"INFO 1 background tasks were still stopping when Corvane quit, their progress is saved"}},
         }) {
        QFile::remove(test::home() + "/logs/app.log");
        Model model;
        model.answer = c.stop;
        model.stillRunning = c.stillRunning;
        model.power.prepareToQuit();
        model.power.prepareToQuit();
        EXPECT_TRUE(model.power.isTerminating());
        EXPECT_EQ(model.steps, (std::vector<QString>{"clear pending", "clear attempt", "cancel check",
                                                     "withdraw", "stop timers", "stop roster 0.5",
                                                     "stop stop 3", "release sleep", "terminate 1"}))
            << "no processing and no presentation: the application is about to exit";
        EXPECT_FALSE(model.late) << "a stop at quit has no late handling";
        EXPECT_EQ(test::appLogLines(), c.lines);
    }
}
