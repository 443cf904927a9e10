// The recording pill's view model over a real application model: what a pill would show and do,
// read from its properties without drawing anything.
#include "UI/ViewModels/Pill/RecordingPillController.h"
#include "AppModelHarness.h"

#include "Audio/LevelMonitor.h"

using namespace corvane;
using namespace corvane::test;

namespace {

using Row = RecordingPillController::Row;

class RecordingPillControllerTest : public AppModelHarness {
protected:
    void SetUp() override {
        AppModelHarness::SetUp();
        withServices = [this](AppModel::Services& services) { services.pill = &pill; };
    }
    void TearDown() override {
        AppModelHarness::TearDown();
        qunsetenv("CORVANE_TEST_MICROPHONE_STATUS");
    }
    int count(void (RecordingPillController::*signal)()) {
        auto counter = std::make_shared<int>(0);
        QObject::connect(&pill, signal, [counter] { ++*counter; });
        counters.push_back(counter);
        return int(counters.size()) - 1;
    }

    RecordingPillController pill{clock};
    std::vector<std::shared_ptr<int>> counters;
};

} // namespace

TEST_F(RecordingPillControllerTest, ARecordingIsShownLiveThenFinalizingThenSavedUntilTheHoldEnds) {
    startValidated();
    EXPECT_FALSE(pill.isVisible());
    EXPECT_EQ(pill.row(), Row::none);

    model->startRecording(std::nullopt, "Standup", "the menu");
    EXPECT_TRUE(pill.isVisible()) << "shown before the capture created anything";
    EXPECT_EQ(pill.row(), Row::live);
    ASSERT_TRUE(pill.recording());
    EXPECT_EQ(pill.recording()->sourceName, "Standup");
    EXPECT_FALSE(pill.recording()->callID);
    EXPECT_EQ(pill.pillRow(), PillRow::consentRow(ConsentRow::offered));
    waitForLiveRecording();
    ASSERT_TRUE(pill.recording()->callID);
    const QString callID = *pill.recording()->callID;

    pill.stop();
    EXPECT_EQ(pill.row(), Row::finalizing);
    ASSERT_TRUE(pill.savedMoment());
    EXPECT_EQ(pill.savedMoment()->callID, callID);
    EXPECT_TRUE(pill.savedMoment()->isManual);
    EXPECT_FALSE(pill.pillRow()) << "the extra row ends with the recording";
    // The finish queues the call for processing right after confirming the moment.
    ASSERT_TRUE(processEventsUntil([&] { return processed.contains(callID + " resume"); }));
    EXPECT_EQ(pill.row(), Row::finalizing) << "for at least 0.15 s";
    clock.advance(0.16);
    settle();
    EXPECT_EQ(pill.row(), Row::saved);
    EXPECT_EQ(pill.savedMoment()->outcome, SavedMoment::Outcome::writingNotes);
    EXPECT_TRUE(pill.isVisible());

    clock.advance(2.0);
    settle();
    EXPECT_FALSE(pill.isVisible()) << "hidden once the 2 s hold has passed";
    EXPECT_EQ(meta(callID).value("endedBy").toString(), "stop");
}

TEST_F(RecordingPillControllerTest, TheMeterLanesAndTheExtraRowFollowTheRecordingsHealthAndLevels) {
    qputenv("CORVANE_TEST_MICROPHONE_STATUS", "denied");
    startValidated();
    const auto player = audio.addProcess(7000, {"org.example.player"});
    model->startRecording(std::nullopt, "Manual", "the menu");
    waitForLiveRecording();
    EXPECT_EQ(pill.you().attention, LaneState::Attention::microphoneDenied());
    EXPECT_EQ(pill.pillRow(), PillRow::attentionRow(Lane::you, LaneState::Attention::microphoneDenied()));

    const int call = count(&RecordingPillController::callChanged);
    EXPECT_FALSE(pill.call().heardAnything);
    audio.play(player, SimBuffer::constant({48000, 1}, 4800, {0.3f}, clock.hostTimeNanos()));
    audio.drain();
    model->levelMonitor().tick();
    EXPECT_TRUE(pill.call().heardAnything) << "the call lane hears what the tap captured";
    EXPECT_GT(pill.call().level, 0.0);
    EXPECT_GE(*counters[call], 1);
}

TEST_F(RecordingPillControllerTest, ItsControlsRunTheModelsCommands) {
    startValidated();
    model->startRecording(std::nullopt, "Manual", "the menu");
    waitForLiveRecording();
    const QString callID = *pill.recording()->callID;

    pill.copyNotice();
    EXPECT_EQ(pill.pillRow(), PillRow::consentRow(ConsentRow::copied));
    tick(1.1);
    EXPECT_FALSE(pill.pillRow()) << "the copied row ends after a second";

    pill.openCall();
    EXPECT_EQ(model->selectedCallID(), callID);
    EXPECT_EQ(model->pendingWindow(), AppWindow::calls);

    pill.keepRecording();
    EXPECT_FALSE(model->autoStopRemaining());
    pill.stop();
    EXPECT_FALSE(model->recording());

    // After the stop "Open Corvane" still leads to the call just recorded.
    model->setSelectedCallID(std::nullopt);
    pill.openCall();
    EXPECT_EQ(model->selectedCallID(), callID);
    waitForSavedOrIdle();
}

TEST_F(RecordingPillControllerTest, ShowingAgainCancelsTheHoldAndAnUnchangedModelPublishesNothing) {
    startValidated();
    model->startRecording(std::nullopt, "Manual", "the menu");
    waitForLiveRecording();
    pill.stopped(2.0);
    pill.show(*model);
    clock.advance(3);
    settle();
    EXPECT_TRUE(pill.isVisible()) << "a show while holding keeps the pill";

    const int content = count(&RecordingPillController::contentChanged);
    pill.keepRecording(); // publishes the countdown's end, which changes nothing shown
    tick();
    EXPECT_EQ(*counters[content], 0);

    pill.hide();
    EXPECT_FALSE(pill.isVisible());
    model->stopRecording("stop");
    waitForSavedOrIdle();
}

TEST_F(RecordingPillControllerTest, TheIndicatorPreferenceTheReuseAndHidingUntilTheNextRecording) {
    startValidated();
    EXPECT_EQ(pill.accessibilityLabel(clock.now()), "Corvane");
    model->preferences().setShowRecordingIndicator(false);
    pill.show(*model);
    EXPECT_FALSE(pill.isVisible()) << "the indicator is off";

    model->preferences().setShowRecordingIndicator(true);
    pill.show(*model);
    EXPECT_TRUE(pill.isVisible());
    pill.show(*model);
    pill.hideUntilNextRecording();
    EXPECT_FALSE(pill.isVisible());
    pill.show(*model);
    EXPECT_TRUE(pill.isVisible()) << "the next recording shows the pill again";

    model->startRecording(std::nullopt, "Standup", "the menu");
    waitForLiveRecording();
    EXPECT_TRUE(pill.accessibilityLabel(clock.now()).startsWith("Recording Standup, 0 sec, "))
        << pill.accessibilityLabel(clock.now()).toStdString();
    model->stopRecording("stop");
    waitForSavedOrIdle();
    const QStringList lines = logLines("recording pill: ");
    EXPECT_EQ(lines.filter("the indicator is off, so no pill is built").size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("a new recording reuses the pill that is still showing").size(), 2)
        << "the second show and the recording's own";
}
