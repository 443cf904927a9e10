#include "AppModelHarness.h"

#include "Audio/LevelMonitor.h"
#include "Audio/SystemAudioProbe.h"
#include "Support/App/SystemAudioProof.h"

using namespace corvane;
using namespace corvane::test;

namespace {
class AudioCheck : public AppModelHarness {
protected:
    std::vector<AudioCheckOutcome> outcomes;

    void runCheck(bool includesMicrophone = false, bool endsWhenTheCallLaneHears = true) {
        model->runAudioCheck(includesMicrophone, endsWhenTheCallLaneHears,
                             [this](const AudioCheckOutcome& outcome) { outcomes.push_back(outcome); });
    }
    // Steps the clock until the running check decides, then waits for its report.
    void stepUntilReported(double limit = 30) {
        const auto probe = model->audioCheck();
        ASSERT_TRUE(probe);
        const size_t before = outcomes.size();
        for (double t = 0; !probe->outcome() && t < limit; t += 0.1) {
            clock.advance(0.1);
            probe->waitForCaptureQueue();
            settle();
        }
        ASSERT_TRUE(probe->outcome());
        ASSERT_TRUE(processEventsUntil([&] { return outcomes.size() > before; }));
    }
    // Ends the case's recording, if it started, before the next case.
    void stopAnyRecording() {
        if (!model->recording())
            return;
        waitForLiveRecording();
        model->stopRecording("the menu");
        ASSERT_TRUE(processEventsUntil([&] { return !model->recording(); }));
        waitForSavedOrIdle();
    }
    // The prompt of a call that is not recorded by itself is answered "record" at once.
    void answerPromptsWithRecord() {
        withServices = [this](AppModel::Services& services) {
            services.offerNotes = [this](const WatchedApp& app, double, bool) {
                offers.push_back({app.name, 0, false});
                model->startRecording(app, "Manual", "the call prompt");
            };
        };
    }
};
} // namespace

TEST_F(AudioCheck, ARecordingACallOrAnotherCheckAnswersAtOnce) {
    startValidated();
    model->startRecording(std::nullopt, "Manual", "the menu");
    ASSERT_TRUE(model->recording());
    runCheck();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], AudioCheckOutcome::cancelledByCall());
    EXPECT_FALSE(model->audioCheck());
    EXPECT_FALSE(model->checkMonitor().isPolling()) << "the meters are not touched";
    ASSERT_NO_FATAL_FAILURE(stopAnyRecording());

    joinCall(zoom);
    tick(), tick(), tick();
    ASSERT_FALSE(model->callsInProgress().isEmpty());
    runCheck();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1], AudioCheckOutcome::cancelledByCall());
}

TEST_F(AudioCheck, ASecondCheckOrOneAfterQuittingIsInterrupted) {
    startValidated();
    runCheck();
    const auto first = model->audioCheck();
    ASSERT_TRUE(first);
    runCheck();
    ASSERT_EQ(outcomes, std::vector{AudioCheckOutcome::interrupted()});
    EXPECT_EQ(model->audioCheck(), first) << "the running check goes on";

    // Quitting ends the running check, whose report still reaches its caller.
    model->prepareToQuit();
    ASSERT_TRUE(processEventsUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes[1], AudioCheckOutcome::interrupted());
    EXPECT_FALSE(model->audioCheck());
    runCheck();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[2], AudioCheckOutcome::interrupted());
    EXPECT_FALSE(model->audioCheck());
}

TEST_F(AudioCheck, AReportThatArrivesAfterTheModelIsGoneIsDropped) {
    startValidated();
    runCheck();
    const auto probe = model->audioCheck();
    probe->cancel(AudioCheckCancellation::interrupted); // its report is on its way
    model.reset();
    settle();
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(AudioCheck, HearingTheCallLaneIsProofOnlyWhenNoneIsHeld) {
    audioCheckFixture = AudioCheckFixture::both;
    startValidated();
    ASSERT_FALSE(model->systemAudioProof().hasHistoricalCapture());
    runCheck();
    ASSERT_NO_FATAL_FAILURE(stepUntilReported());
    ASSERT_EQ(outcomes[0].kind(), AudioCheckOutcome::Kind::completed);
    EXPECT_TRUE(outcomes[0].result().callHeard);
    EXPECT_TRUE(model->systemAudioProof().hasHistoricalCapture());
    const auto evidence = preferences.value(SystemAudioProof::evidenceKey);
    ASSERT_TRUE(evidence);

    runCheck();
    ASSERT_NO_FATAL_FAILURE(stepUntilReported());
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(preferences.value(SystemAudioProof::evidenceKey), evidence)
        << "the held proof is not rewritten";
    EXPECT_EQ(logLines("call audio verified"), QStringList{"INFO call audio verified by a captured buffer"});
}

TEST_F(AudioCheck, TheQAVariableNamesTheFixture) {
    qputenv("CORVANE_TEST_AUDIO_CHECK", "failed");
    audioCheckFixtureFromTheEnvironment = true;
    startValidated();
    runCheck();
    ASSERT_NO_FATAL_FAILURE(stepUntilReported());
    EXPECT_EQ(outcomes[0], AudioCheckOutcome::failed("QA: the audio check was asked to fail"));
    EXPECT_FALSE(model->systemAudioProof().hasHistoricalCapture());
    qunsetenv("CORVANE_TEST_AUDIO_CHECK");
}

TEST_F(AudioCheck, ACallDuringTheCheckCancelsItOrWaitsForIt) {
    const struct {
        const char* name;
        bool autoRecord;
        bool answerRecord;
        AudioCheckOutcome outcome;
        bool records;
    } cases[] = {
        {"a prompt left open", false, false, AudioCheckOutcome::cancelledByCall(), false},
        {"a prompt answered record", false, true, AudioCheckOutcome::interrupted(), true},
        {"an always-take-notes app", true, false, AudioCheckOutcome::interrupted(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config.detection.watchedApps = {WatchedApp{"Zoom", zoom.bundlePrefix, true, c.autoRecord}};
        withServices = nullptr;
        if (c.answerRecord)
            answerPromptsWithRecord();
        startValidated();
        outcomes.clear();
        gateEntries.clear();
        runCheck(true, false);
        ASSERT_TRUE(model->audioCheck());
        const auto process = joinCall(zoom);
        for (int i = 0; i < 5 && model->callsInProgress().isEmpty(); ++i)
            tick();
        ASSERT_TRUE(processEventsUntil([&] { return !outcomes.empty(); }));
        ASSERT_EQ(outcomes, std::vector{c.outcome});
        EXPECT_FALSE(model->audioCheck());
        EXPECT_FALSE(internals().pendingRecordingApp());
        EXPECT_EQ(model->recording().has_value(), c.records);
        EXPECT_EQ(gateEntries.contains("the end of the audio check"), c.records);
        ASSERT_NO_FATAL_FAILURE(stopAnyRecording());
        audio.removeProcess(process);
        model.reset();
        settle();
    }
}

TEST_F(AudioCheck, ThePendingRecordingResumesOnlyWhileItsCallGoesOn) {
    const struct {
        const char* name;
        bool inCall;
        bool enabled;
        bool gateOpen;
        bool pending;
        bool records;
    } cases[] = {
        {"the call goes on", true, true, true, true, true},
        {"the call ended", false, true, true, true, false},
        {"the app is no longer watched", true, false, true, true, false},
        {"setup is not complete", true, true, false, true, false},
        {"a manual start", true, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config.detection.watchedApps = {zoom};
        startValidated();
        const auto process = joinCall(zoom);
        if (c.inCall)
            tick(), tick(), tick();
        ASSERT_EQ(model->callsInProgress().isEmpty(), !c.inCall);
        if (!c.enabled) {
            config.detection.watchedApps = {WatchedApp{"Zoom", zoom.bundlePrefix, false, false}};
            writeFile(home() + "/config.json", R"({"changed": true})");
            model->reloadConfig();
            ASSERT_TRUE(processEventsUntil([&] { return !internals().detection().watchedApps[0].enabled; }));
        }
        preferences.setSetupCompletedVersion(c.gateOpen ? 1 : 0);
        gateEntries.clear();
        internals().setPendingRecordingApp(c.pending ? std::optional(zoom) : std::nullopt);
        internals().resumeRecordingAfterProbe();
        EXPECT_FALSE(internals().pendingRecordingApp());
        EXPECT_EQ(model->recording().has_value(), c.records);
        EXPECT_EQ(gateEntries, c.records ? QStringList{"the end of the audio check"} : QStringList{});
        ASSERT_NO_FATAL_FAILURE(stopAnyRecording());
        preferences.setSetupCompletedVersion(1);
        audio.removeProcess(process);
        model.reset();
        settle();
    }
}
