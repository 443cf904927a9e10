#include "AppModelHarness.h"

#include "Audio/SystemAudioProbe.h"
#include "Platform/TonePlayer.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Keeps the capture queue busy until released, so that starts and stops queue up behind it.
class RecordingLifecycle : public AppModelHarness {
protected:
    QString recordManually() {
        model->startRecording(std::nullopt, "Manual", "the menu");
        waitForLiveRecording();
        return *model->recording()->callID;
    }
    void stopAndSettle(const QString& reason = "stop") {
        model->stopRecording(reason);
        waitForSavedOrIdle();
        drain();
    }
};

} // namespace

TEST_F(RecordingLifecycle, StopDuringTheStartHidesThePillAndSweeps) {
    startValidated(false);
    ASSERT_TRUE(waitForToolRun("recover --finalize-only --json"));
    auto hold = std::make_unique<QueueHold>(internals().capture().queue());
    model->startRecording(std::nullopt, "Manual", "the menu");
    ASSERT_TRUE(model->recording());
    EXPECT_EQ(surfaces.pill, QStringList{"show"}) << "shown before the capture created anything";
    EXPECT_EQ(model->consentRow(), ConsentRow::offered);

    model->stopRecording("stop");
    EXPECT_EQ(surfaces.pill, (QStringList{"show", "hide"}));
    EXPECT_FALSE(model->recording());
    EXPECT_FALSE(model->savedMoment());
    hold->release();
    ASSERT_TRUE(processEventsUntil([&] { return toolRuns().count("recover --finalize-only --json") == 2; }));
    EXPECT_FALSE(model->recording()) << "the stale completion is ignored";
    EXPECT_TRUE(logLines("recording could not start").isEmpty());
    EXPECT_TRUE(surfaces.posted.empty());
}

TEST_F(RecordingLifecycle, AFinalizedStopShowsFinalizingThenTheSavedMomentThenProcesses) {
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing);
        prerequisitesMissing = missing;
        startValidated(false);
        const QString callID = recordManually();
        model->stopRecording("stop");
        ASSERT_TRUE(model->savedMoment());
        EXPECT_EQ(model->savedMoment()->outcome, SavedMoment::Outcome::finalizing);
        EXPECT_TRUE(model->savedMoment()->isManual);
        // The finish queues the call for processing right after confirming the moment.
        ASSERT_TRUE(waitForToolRun("process " + callID + " --resume"));
        EXPECT_EQ(meta(callID).value("status").toString(), "recorded");
        clock.advance(0.1);
        settle();
        EXPECT_EQ(model->savedMoment()->outcome, SavedMoment::Outcome::finalizing) << "at least 0.15 s";
        clock.advance(0.06);
        settle();
        EXPECT_EQ(model->savedMoment()->outcome,
                  missing ? SavedMoment::Outcome::waitingForSetup : SavedMoment::Outcome::writingNotes);
        EXPECT_EQ(surfaces.pill.last(), "stopped 2");
        clock.advance(2.1);
        settle();
        EXPECT_TRUE(model->savedMoment());
        clock.advance(0.15);
        settle();
        EXPECT_FALSE(model->savedMoment()) << "cleared 2.2 s after the reveal";
        model.reset();
    }
}

TEST_F(RecordingLifecycle, TooLittleFreeSpaceRefusesTheStart) {
    struct Case {
        std::optional<qint64> free;
        bool starts;
    };
    for (const auto& c : {Case{500'000'000, false}, Case{500'000'001, true}, Case{std::nullopt, true}}) {
        SCOPED_TRACE(c.free.value_or(-1));
        freeBytes = c.free;
        surfaces.posted.clear();
        startValidated();
        model->startRecording(std::nullopt, "Manual", "the menu");
        EXPECT_EQ(model->recording().has_value(), c.starts);
        EXPECT_EQ(surfaces.count<NoticeEvent::NotEnoughSpace>(), c.starts ? 0 : 1);
        if (!c.starts) {
            EXPECT_EQ(surfaces.posted[0].actionLabel, "Open");
            EXPECT_TRUE(QDir(home() + "/calls").isEmpty()) << "nothing created on disk";
            // The log says why nothing was recorded, not only the notice.
            EXPECT_EQ(logLines("not recording"),
                      QStringList{"ERROR not recording Manual: less free space than a recording needs in " +
                                  home()});
        } else {
            waitForLiveRecording();
            stopAndSettle();
        }
        model.reset();
    }
}

TEST_F(RecordingLifecycle, AnUnfinalizedCallIsRetriedAtMostEvery15SecondsWithRoomOrAtOnceWhenAsked) {
    startValidated();
    finalization->fail = true;
    const QString callID = recordManually();
    stopAndSettle();
    EXPECT_EQ(model->unfinalized(), QSet<QString>{callID});
    EXPECT_FALSE(model->savedMoment());
    ASSERT_EQ(surfaces.count<NoticeEvent::RecordingNotFinalized>(), 1);
    EXPECT_EQ(surfaces.posted.back().callID, callID);
    EXPECT_EQ(surfaces.posted.back().event, NoticeEvent::recordingNotFinalized("Disk full"));
    EXPECT_TRUE(processed.isEmpty());

    tick(); // the first retry is due at once, and fails
    drain();
    finalization->fail = false;
    for (int i = 0; i < 14; ++i)
        tick();
    drain();
    EXPECT_EQ(model->unfinalized().size(), 1) << "within 15 s of the last retry";

    freeBytes = 1000;
    tick(3);
    drain();
    EXPECT_EQ(model->unfinalized().size(), 1) << "no room";

    model->writeNotes(callID);
    ASSERT_TRUE(processEventsUntil([&] { return model->unfinalized().isEmpty(); }));
    EXPECT_EQ(processed, QStringList{callID + " resume"});
    EXPECT_EQ(meta(callID).value("status").toString(), "recorded");
}

TEST_F(RecordingLifecycle, ARefusedStartIsLoggedAndToldWithAnOpenAction) {
    startValidated();
    QueueHold hold(internals().capture().queue());
    model->startRecording(std::nullopt, "Manual", "the menu");
    model->stopRecording("stop");
    model->startRecording(std::nullopt, "Manual", "the menu");
    ASSERT_TRUE(processEventsUntil([&] { return !model->recording(); }));
    EXPECT_EQ(
        logLines("recording could not start"),
        QStringList{"ERROR recording could not start: The previous recording is still starting or stopping"});
    ASSERT_EQ(surfaces.count<NoticeEvent::RecordingFailed>(), 1);
    EXPECT_EQ(surfaces.posted.back().actionLabel, "Open");
    EXPECT_EQ(surfaces.pill.last(), "hide");
}

TEST_F(RecordingLifecycle, AStartDuringAnAudioCheckWaitsForIt) {
    startValidated();
    model->runAudioCheck(false, false, [](const AudioCheckOutcome&) {});
    const auto probe = model->audioCheck();
    ASSERT_TRUE(probe);

    model->startRecording(zoom, "Manual", "the call prompt");
    EXPECT_FALSE(model->recording());
    EXPECT_EQ(internals().pendingRecordingApp(), zoom);
    EXPECT_EQ(surfaces.dismissed, QStringList{"Zoom"});
    ASSERT_TRUE(probe->outcome());
    EXPECT_EQ(probe->outcome()->kind(), AudioCheckOutcome::Kind::interrupted);

    model->startRecording(std::nullopt, "Manual", "the menu");
    EXPECT_FALSE(model->recording());
    ASSERT_EQ(surfaces.posted.size(), 2u);
    EXPECT_EQ(surfaces.posted[0].event, NoticeEvent::finishingAudioCheck());
    EXPECT_EQ(surfaces.posted[1].event, NoticeEvent::audioCheckStopping());
    EXPECT_FALSE(surfaces.posted[1].actionLabel);
}

TEST_F(RecordingLifecycle, AtTheLimitAnAlwaysTakeNotesAppGetsANewSegment) {
    qputenv("CORVANE_TEST_RECORDING_LIMIT", "5");
    config.detection.watchedApps = {WatchedApp{"Zoom", zoom.bundlePrefix, true, true}};
    startValidated();
    joinCall(zoom);
    tickUntilRecordingAccepted();
    waitForLiveRecording();
    const QString first = *model->recording()->callID;
    for (int i = 0; i < 7 && model->recording() && model->recording()->callID == first; ++i)
        tick();
    ASSERT_TRUE(
        processEventsUntil([&] { return model->recording() && model->recording()->callID != first; }));
    EXPECT_EQ(meta(first).value("endedBy").toString(), "limit");
    EXPECT_TRUE(gateEntries.contains("the recording limit"));
    EXPECT_EQ(logLines("Zoom is still"),
              QStringList{"INFO Zoom is still in a call after the 4 hour limit, offering a new segment"});
    ASSERT_EQ(surfaces.count<NoticeEvent::RecordingStoppedAtLimit>(), 1);
    const auto limit = std::find_if(surfaces.posted.begin(), surfaces.posted.end(), [](const auto& p) {
        return p.event.template as<NoticeEvent::RecordingStoppedAtLimit>();
    });
    EXPECT_EQ(limit->event, NoticeEvent::recordingStoppedAtLimit(4));
    EXPECT_EQ(limit->callID, first);
}

TEST_F(RecordingLifecycle, AtTheLimitAnotherAppIsOfferedACompactPromptUnlessTheCallEnded) {
    qputenv("CORVANE_TEST_RECORDING_LIMIT", "5");
    startValidated();
    const auto process = joinCall(zoom);
    tick(), tick(), tick();
    surfaces.handlers.onTakeNotes(zoom.bundlePrefix);
    waitForLiveRecording();
    offers.clear();
    for (int i = 0; i < 7 && model->recording(); ++i)
        tick();
    ASSERT_TRUE(processEventsUntil([&] { return !offers.empty(); }));
    EXPECT_EQ(offers, (std::vector<Offer>{{"Zoom", 30, true}}));

    // Again, with the call over before the stop has finished.
    offers.clear();
    model->startRecording(zoom, "Manual", "the call prompt");
    waitForLiveRecording();
    auto hold = std::make_unique<QueueHold>(internals().capture().queue());
    while (model->recording())
        tick();
    audio.removeProcess(process);
    for (int i = 0; i < 12; ++i)
        tick();
    ASSERT_FALSE(internals().detector().isInCall(zoom));
    hold->release();
    drain();
    EXPECT_TRUE(offers.empty());
    EXPECT_EQ(logLines("Zoom is still").size(), 1);
}

TEST_F(RecordingLifecycle, AStopNoticeIsDroppedWhenTheStopFailedToFinalize) {
    qputenv("CORVANE_TEST_RECORDING_LIMIT", "5");
    startValidated();
    finalization->fail = true;
    recordManually();
    for (int i = 0; i < 7 && model->recording(); ++i)
        tick();
    waitForSavedOrIdle();
    ASSERT_TRUE(processEventsUntil([&] { return !model->unfinalized().isEmpty(); }));
    EXPECT_EQ(surfaces.count<NoticeEvent::RecordingStoppedAtLimit>(), 0);
    EXPECT_EQ(surfaces.count<NoticeEvent::RecordingNotFinalized>(), 1);
}
