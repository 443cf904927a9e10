#include "AppModelHarness.h"

#include "Audio/SystemAudioProbe.h"
#include "Platform/TonePlayer.h"

using namespace corvane;
using namespace corvane::test;

namespace {
class DetectionTick : public AppModelHarness {
protected:
    void appendSlackLog(const QString& line) {
        QDir().mkpath(home() + "/slack-logs");
        QFile file(home() + "/slack-logs/webapp-console.log");
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(("[03/04/26, 09:15:00:230] info: [HUDDLES] " + line + "\n").toUtf8());
    }
};
} // namespace

TEST_F(DetectionTick, NothingStartsBeforeTheConfigurationIsValidated) {
    std::mutex gate;
    gate.lock();
    validationDelay = [&](const QByteArray&) { std::lock_guard wait(gate); };
    useFakeRoad();
    startModel();
    joinCall(zoom);
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_FALSE(model->configurationValidated());
    EXPECT_TRUE(model->callsInProgress().isEmpty());
    EXPECT_TRUE(offers.empty());
    gate.unlock();
    waitForValidation();
    for (int i = 0; i < 3 && offers.empty(); ++i)
        tick();
    EXPECT_EQ(offers, (std::vector<Offer>{{"Zoom", 30, false}})) << "the call is seen once validated";
}

TEST_F(DetectionTick, ACallOfAnAlwaysTakeNotesAppRecordsOtherwiseItIsOffered) {
    config.detection.promptTimeoutSeconds = 45;
    config.detection.watchedApps = {zoom, WatchedApp{"Slack", slackApp.bundlePrefix, true, true}};
    startValidated();
    joinCall(zoom, 100);
    tick(), tick(), tick();
    EXPECT_EQ(offers, (std::vector<Offer>{{"Zoom", 45, false}}));
    EXPECT_FALSE(model->recording());

    joinCall(slackApp, 200);
    tickUntilRecordingAccepted();
    EXPECT_EQ(model->recording()->sourceName, "Slack");
    EXPECT_EQ(model->recording()->appID, slackApp.bundlePrefix);
    EXPECT_TRUE(gateEntries.contains("a call detected in Slack"));
    EXPECT_EQ(logLines("call started in"),
              (QStringList{"INFO call started in Zoom", "INFO call started in Slack"}));
    EXPECT_EQ(model->callsInProgress(), (QList<WatchedApp>{zoom, config.detection.watchedApps[1]}));
}

TEST_F(DetectionTick, ACallDuringAManualRecordingIsOnlyLogged) {
    startValidated();
    model->startRecording(std::nullopt, "Manual", "the menu");
    ASSERT_TRUE(model->recording());
    joinCall(zoom);
    tick(), tick(), tick();
    EXPECT_EQ(logLines("call started in"), QStringList{"INFO call started in Zoom"});
    EXPECT_TRUE(offers.empty());
    EXPECT_EQ(model->recording()->sourceName, "Manual");
}

TEST_F(DetectionTick, ACallEndingStopsOnlyTheRecordedApp) {
    config.detection.watchedApps = {WatchedApp{"Zoom", zoom.bundlePrefix, true, true}, slackApp};
    startValidated();
    const auto zoomProcess = joinCall(zoom, 100);
    tickUntilRecordingAccepted();
    waitForLiveRecording();
    const QString callID = *model->recording()->callID;
    const auto slackProcess = joinCall(slackApp, 200);
    tick(), tick(), tick();
    internals().setPendingRecordingApp(slackApp);

    audio.setInput(slackProcess, {});
    audio.setRunsOutput(slackProcess, false);
    for (int i = 0; i < 12; ++i)
        tick();
    EXPECT_TRUE(logLines("call ended in").contains("INFO call ended in Slack"));
    EXPECT_TRUE(model->recording()) << "another app's call ending leaves the recording alone";
    EXPECT_TRUE(surfaces.dismissed.contains("Slack"));
    EXPECT_TRUE(surfaces.withdrawn.contains(slackApp.bundlePrefix));
    EXPECT_FALSE(internals().pendingRecordingApp()) << "a pending app of the ended call is forgotten";

    audio.setInput(zoomProcess, {});
    audio.setRunsOutput(zoomProcess, false);
    for (int i = 0; i < 12 && model->recording(); ++i)
        tick();
    EXPECT_FALSE(model->recording());
    waitForSavedOrIdle();
    ASSERT_TRUE(processEventsUntil([&] { return meta(callID).value("status").toString() == "recorded"; }));
    EXPECT_EQ(meta(callID).value("endedBy").toString(), "call");
    ASSERT_TRUE(processEventsUntil([&] { return !processed.isEmpty(); }));
    EXPECT_EQ(processed, QStringList{callID + " resume"});
}

TEST_F(DetectionTick, CallsInProgressIsPublishedOnlyOnChange) {
    startValidated();
    int published = 0;
    QObject::connect(model.get(), &AppModel::callsInProgressChanged, [&] { ++published; });
    joinCall(zoom);
    for (int i = 0; i < 8; ++i)
        tick();
    EXPECT_EQ(model->callsInProgress(), QList<WatchedApp>{zoom});
    EXPECT_EQ(published, 1);
}

TEST_F(DetectionTick, ACallBeginningCancelsARunningAudioCheckOnTheSameTick) {
    // The call counts well before the check could end by itself.
    config.detection.startDebounceSeconds = 0.5;
    startValidated();
    model->runAudioCheck(false, false, [](const AudioCheckOutcome&) {});
    const auto probe = model->audioCheck();
    ASSERT_TRUE(probe);
    joinCall(zoom);
    while (model->callsInProgress().isEmpty()) {
        tick();
        if (model->callsInProgress().isEmpty()) {
            ASSERT_FALSE(probe->outcome());
        }
    }
    ASSERT_TRUE(probe->outcome());
    EXPECT_EQ(probe->outcome()->kind(), AudioCheckOutcome::Kind::cancelledByCall);
}

TEST_F(DetectionTick, NewTimingsAreAdoptedOnlyOnceIdle) {
    startValidated();
    EXPECT_TRUE(logLines("call detection timings").isEmpty()) << "the defaults are already in force";
    joinCall(zoom);
    tick(), tick(), tick();
    ASSERT_FALSE(model->callsInProgress().isEmpty());

    {
        std::lock_guard lock(configMutex);
        config.detection.startDebounceSeconds = 3;
        config.detection.endGraceSeconds = 12.5;
    }
    writeFile(home() + "/config.json", R"({"ownerName": "Ann"})");
    model->reloadConfig();
    ASSERT_TRUE(processEventsUntil([&] { return model->readingConfig().ownerName == "Ann"; }));
    EXPECT_EQ(internals().detector().startDebounce, 2.0) << "not during a call";
    EXPECT_TRUE(logLines("call detection timings").isEmpty());

    audio.removeProcess(audio.processes()->front());
    for (int i = 0; i < 12; ++i)
        tick();
    EXPECT_EQ(logLines("call detection timings"),
              QStringList{"INFO call detection timings: start after 3.0 s, end after 12.5 s"});
    EXPECT_EQ(internals().detector().endGrace, 12.5);
}

TEST_F(DetectionTick, ActivityChangesAreLoggedWithTheirDevices) {
    startValidated();
    const auto process = joinCall(zoom);
    tick();
    audio.setRunsOutput(process, false);
    tick();
    tick();
    EXPECT_EQ(logLines("Zoom:"),
              (QStringList{"INFO Zoom: input=false output=false processes=0 inputDevices=[]",
                           "INFO Zoom: input=true output=true processes=1 inputDevices=[Desk Microphone]",
                           "INFO Zoom: input=true output=false processes=1 inputDevices=[Desk Microphone]"}));
}

TEST_F(DetectionTick, SlackWaitsForItsHuddleWhileAnotherCallStillStarts) {
    qputenv("CORVANE_TEST_HUDDLE_SIGNALS", "1");
    appendSlackLog("Huddle channel opened");
    startValidated();
    tick();
    EXPECT_EQ(
        logLines("following Slack's huddle log"),
        QStringList{"INFO following Slack's huddle log at " + home() + "/slack-logs/webapp-console.log"});

    appendSlackLog("Marking huddle as PENDING [T01, C02]");
    joinCall(slackApp, 200);
    joinCall(zoom, 100);
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(offers, (std::vector<Offer>{{"Zoom", 30, false}})) << "Zoom starts while Slack is held";
    // Logged when the hold begins and again on the consultation after Zoom's start; the ticks
    // that follow hold quietly.
    EXPECT_EQ(logLines("Slack is joining"),
              QStringList(2, "INFO Slack is joining a huddle, the recording waits until it starts"));

    appendSlackLog("Marking huddle as STARTED [T01, C02]");
    for (int i = 0; i < 3 && offers.size() < 2; ++i)
        tick();
    EXPECT_TRUE(logLines("Slack joined huddle").contains("INFO Slack joined huddle T01/C02"));
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[1].app, "Slack");

    appendSlackLog("Marking huddle as NOT_STARTED [T01, C02]");
    tick();
    EXPECT_TRUE(logLines("Slack left huddle").contains("INFO Slack left huddle T01/C02"));
    EXPECT_TRUE(logLines("call ended in").contains("INFO call ended in Slack"))
        << "at once, the microphone still open";
    EXPECT_EQ(model->callsInProgress(), QList<WatchedApp>{zoom});
}
