#include "AppModelHarness.h"

using namespace corvane;
using namespace corvane::test;

namespace {
class SleepAndQuit : public AppModelHarness {};
} // namespace

TEST_F(SleepAndQuit, SleepStopsTheRecordingAndWakeDetectsTheCallAfresh) {
    config.detection.watchedApps = {WatchedApp{"Zoom", zoom.bundlePrefix, true, true}};
    startValidated();
    joinCall(zoom);
    tickUntilRecordingAccepted();
    waitForLiveRecording();
    const QString callID = *model->recording()->callID;

    sleep.post(SleepMonitor::Event::willSleep);
    EXPECT_FALSE(model->recording());
    EXPECT_FALSE(model->savedMoment()) << "no saved moment before sleep";
    EXPECT_EQ(meta(callID).value("endedBy").toString(), "sleep");
    EXPECT_EQ(processed, QStringList{callID + " resume"});
    EXPECT_TRUE(surfaces.dismissed.contains("*"));
    sleep.post(SleepMonitor::Event::willSleep);
    EXPECT_EQ(logLines("the computer is going to sleep").size(), 1);

    tick(), tick();
    EXPECT_FALSE(model->recording()) << "detection is suspended";
    sleep.post(SleepMonitor::Event::didWake);
    EXPECT_FALSE(model->recording()) << "the call starts again from its debounce";
    EXPECT_FALSE(internals().detector().isInCall(zoom));
    tickUntilRecordingAccepted();
    EXPECT_EQ(logLines("the computer woke").size(), 1);
}

TEST_F(SleepAndQuit, QuittingStopsTheRecordingWithoutProcessingIt) {
    startValidated();
    model->startRecording(std::nullopt, "Manual", "the menu");
    waitForLiveRecording();
    const QString callID = *model->recording()->callID;
    model->prepareToQuit();
    EXPECT_EQ(meta(callID).value("endedBy").toString(), "stop");
    EXPECT_TRUE(logLines("stopped ").contains("INFO stopped " + callID + " before quitting"));
    drain();
    EXPECT_TRUE(processed.isEmpty());
    model->startRecording(std::nullopt, "Manual", "the menu");
    EXPECT_FALSE(internals().capture().sample()) << "nothing starts once quitting began";
}

TEST_F(SleepAndQuit, AStopStuckInItsWriteNeitherHangsQuittingNorTheModelsEnd) {
    startValidated();
    model->startRecording(std::nullopt, "Manual", "the menu");
    waitForLiveRecording();
    const QString callID = *model->recording()->callID;
    {
        std::lock_guard lock(finalization->mutex);
        finalization->blocks = true;
    }
    CaptureController* capture = &internals().capture();
    model->prepareToQuit();
    EXPECT_EQ(logLines("the recording did not stop within 3 seconds of quitting").size(), 1);
    // If the model's end waited for the stuck write, this would never return: the write is opened
    // only afterwards.
    model.reset();
    finalization->release();
    capture->queue().sync([] {});
    EXPECT_EQ(meta(callID).value("endedBy").toString(), "stop") << "the late stop still finishes";
    delete capture; // the model let it go; in a real quit the process ends instead
}
