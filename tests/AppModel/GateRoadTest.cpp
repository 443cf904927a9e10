// The capture gate, the call prompt, the shortcut, the sleep hold and links, through the model.
#include "AppModelHarness.h"

#include "Support/Desktop/HotKey.h"
#include "Support/Desktop/Pasteboard.h"

using namespace corvane;
using namespace corvane::test;

namespace {
class GateRoad : public AppModelHarness {};
} // namespace

TEST_F(GateRoad, AClosedGateShowsItsNoticeAndItsButtonOpensTheFix) {
    preferences.setSetupCompletedVersion(0);
    startValidated();
    EXPECT_EQ(model->captureGate(), CaptureGate::setupIncomplete);
    joinCall(zoom);
    tick(), tick(), tick();
    EXPECT_FALSE(model->recording());
    ASSERT_EQ(surfaces.gates.size(), 1u);
    EXPECT_EQ(surfaces.gates[0].first.title, "Call detected in Zoom");
    EXPECT_EQ(surfaces.gates[0].second, (DetectedApp{"Zoom", zoom.bundlePrefix}));
    EXPECT_EQ(logLines("not recording from"), QStringList{"INFO not recording from a call detected in Zoom: "
                                                          "setup is not finished"});
    surfaces.gateAction();
    EXPECT_EQ(model->pendingWindow(), AppWindow::setup);

    preferences.setSetupCompletedVersion(1);
    configRejection = "Bad key";
    model->reloadConfig();
    ASSERT_TRUE(processEventsUntil([&] { return model->configError().has_value(); }));
    EXPECT_EQ(model->captureGate(), CaptureGate::settingsUnreadable);
    model->handle(QUrl("corvane://record/start?source=Zoom"), "a second launch");
    ASSERT_EQ(surfaces.gates.size(), 2u);
    EXPECT_EQ(surfaces.gates[1].first.title, "Settings file can't be read") << "a manual start names no app";
    EXPECT_EQ(surfaces.gates[1].second, std::nullopt);
    EXPECT_FALSE(model->recording());
}

TEST_F(GateRoad, APromptIsShownMirroredAndSpokenAndItsDecisionRecords) {
    startValidated(false);
    joinCall(zoom);
    tick(), tick(), tick();
    ASSERT_EQ(surfaces.prompts.size(), 1u);
    const PromptNotice& prompt = surfaces.prompts[0];
    EXPECT_EQ(prompt.title, "Call detected in Zoom");
    EXPECT_EQ(prompt.message, "Take notes for this call?");
    EXPECT_EQ(prompt.duration, internals().detection().promptTimeoutSeconds);
    EXPECT_FALSE(prompt.compact);
    EXPECT_EQ(surfaces.mirrored, QStringList{zoom.bundlePrefix});
    ASSERT_FALSE(surfaces.announcements.isEmpty());
    EXPECT_EQ(surfaces.announcements.last(),
              (Announcement{"Call detected in Zoom. Press Alt-Super-A to answer with the keyboard.",
                            Announcement::Priority::high}));

    EXPECT_FALSE(sleep.isHoldingSleep());
    prompt.onDecision(PromptDecision::record(false));
    EXPECT_TRUE(model->recording());
    EXPECT_TRUE(sleep.isHoldingSleep()) << "held from the recording's start";
    EXPECT_EQ(logLines("prompt for"), QStringList{"INFO prompt for Zoom: record"});
    waitForLiveRecording();

    // A second decision, for a call that is already recorded, only logs.
    prompt.onDecision(PromptDecision::record(true));
    EXPECT_EQ(logLines("prompt for").size(), 2);
    model->stopRecording("stop");
    EXPECT_TRUE(sleep.isHoldingSleep()) << "until the stop has finished";
    EXPECT_TRUE(processEventsUntil([&] { return !sleep.isHoldingSleep(); }));
    EXPECT_EQ(sleep.holdCount(), 1);
}

TEST_F(GateRoad, RecordAlwaysWritesConfigAndAFailedWriteReloads) {
    startModel(false);
    writeFile(home() + "/config.json",
              R"({"detection": {"watchedApps": [{"name": "Zoom", "bundlePrefix": "us.zoom.xos"}]}})");
    waitForValidation();
    model->setAutoRecord(true, zoom);
    const auto marked = [&] {
        for (const auto& app : model->watchedApps())
            if (app.bundlePrefix == zoom.bundlePrefix)
                return app.autoRecord;
        return false;
    };
    EXPECT_TRUE(marked()) << "at once, before the write";
    EXPECT_TRUE(processEventsUntil(
        [] { return readFile(home() + "/config.json").contains("\"autoRecord\": true"); }));

    // A file that is not an object is never replaced: the write fails and the reload follows.
    writeFile(home() + "/config.json", "[]");
    const int before = validations;
    model->setAutoRecord(false, zoom);
    EXPECT_TRUE(processEventsUntil([&] { return validations > before; }));
    EXPECT_EQ(readFile(home() + "/config.json"), "[]");
}

TEST_F(GateRoad, AQAInstanceGrabsNoShortcutAndItsHintFollowsThePreference) {
    // Tests run relocated, so QA mode is on for this process.
    preferences.setShortcut("off");
    startValidated();
    EXPECT_EQ(hotKeys.grabCount(), 0);
    EXPECT_EQ(model->hotKey(), nullptr);
    EXPECT_EQ(logLines("qa mode: global shortcut"),
              QStringList{"INFO qa mode: global shortcut not registered"});
    model->presentPrompt({"Zoom", std::nullopt}, 30, true, [](PromptDecision) {});
    EXPECT_EQ(surfaces.mirrored, QStringList{"Zoom"}) << "an app without a bundle id is named by its name";
    EXPECT_TRUE(surfaces.prompts.back().compact);
    EXPECT_EQ(surfaces.announcements.last().text,
              "Call detected in Zoom. Open Corvane from the system tray to take notes.");
    surfaces.mirrorDelivers = true;
    model->presentPrompt({"Zoom", std::nullopt}, 30, false, [](PromptDecision) {});
    EXPECT_EQ(surfaces.announcements.last().text, "Call detected in Zoom. Open its notification to answer.");
}

TEST_F(GateRoad, SleepFromTheMonitorStopsTheRecordingAndReleasesTheHold) {
    startValidated();
    model->handle(QUrl("corvane://record/start?source=Standup"), "the QA hooks");
    waitForLiveRecording();
    const QString callID = *model->recording()->callID;
    EXPECT_EQ(model->recording()->sourceName, "Standup");
    EXPECT_TRUE(sleep.isHoldingSleep());
    EXPECT_EQ(logLines("a link from"),
              QStringList{"INFO a link from the QA hooks starts a recording named \"Standup\""});

    sleep.post(SleepMonitor::Event::willSleep);
    EXPECT_FALSE(model->recording());
    EXPECT_FALSE(sleep.isHoldingSleep());
    EXPECT_EQ(meta(callID).value("endedBy").toString(), "sleep");
    EXPECT_EQ(processed, QStringList{callID + " resume"});
    sleep.post(SleepMonitor::Event::didWake);
    EXPECT_FALSE(model->detectionSuspended());

    model->handle(QUrl("corvane://record/stop"), "a second launch");
    EXPECT_EQ(logLines("a link from").size(), 2);
}

TEST_F(GateRoad, CopyingTheRecordingNoticeEndsTheConsentRowOnceAfterASecond) {
    startValidated();
    model->startRecording(std::nullopt, "Manual", "the menu");
    waitForLiveRecording();
    ASSERT_EQ(model->consentRow(), ConsentRow::offered);
    model->copyRecordingNotice();
    EXPECT_EQ(model->consentRow(), ConsentRow::copied);
    tick(0.5);
    model->copyRecordingNotice(); // copies again, keeps the first end
    EXPECT_EQ(model->consentRow(), ConsentRow::copied);
    tick(0.6);
    EXPECT_EQ(model->consentRow(), std::nullopt) << "one second after the first copy";
    EXPECT_EQ(logLines("qa mode: copied").size(), 2);
    EXPECT_EQ(Pasteboard::privateBoard().text().value_or(""),
              "I'm taking notes with Corvane on my computer; this call is being transcribed.");
}
