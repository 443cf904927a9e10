#include "AppModelHarness.h"

#include "AppModel/HealthRules.h"
#include "AppModel/RecordingSupervisor.h"
#include "Support/App/SystemAudioProof.h"

#include <cmath>

using namespace corvane;
using namespace corvane::test;

namespace {

AudioLaneSample lane(std::optional<std::int64_t> lastAudioAt = std::nullopt,
                     std::optional<QString> error = {}) {
    AudioLaneSample sample;
    sample.startedAt = 1;
    sample.lastBufferAt = 1;
    sample.lastAudioAt = lastAudioAt;
    sample.error = std::move(error);
    return sample;
}

const auto denied = LaneState::Attention::microphoneDenied();
const auto none = LaneState::Attention::none();
LaneState::Attention failed(const QString& message) {
    return LaneState::Attention::captureError(message);
}

} // namespace

TEST(Supervision, HealthIsResolvedFromTheSample) {
    struct Case {
        const char* name;
        CaptureSample sample;
        MicrophoneAuthorization microphone;
        bool proof;
        bool muted;
        RecordingHealth expected;
    };
    const auto ok = MicrophoneAuthorization::authorized;
    const Case cases[] = {
        {"all clear", {"c", lane(5), lane(5), {}, 40}, ok, false, false, {}},
        {"denied wins over the lane, and hides muted",
         {"c", lane(5), std::nullopt, {}, 1},
         MicrophoneAuthorization::denied,
         false,
         true,
         {denied, failed("The call audio track could not be started."), false, false}},
        {"absent microphone lane",
         {"c", std::nullopt, lane(5), {}, 1},
         ok,
         false,
         false,
         {failed("The microphone track could not be started."), none, false, false}},
        {"lane errors",
         {"c", lane(5, "Mic gone"), lane(5, "Tap gone"), {}, 1},
         ok,
         false,
         false,
         {failed("Mic gone"), failed("Tap gone"), false, false}},
        {"muted", {"c", lane(5), lane(5), {}, 1}, ok, false, true, {none, none, true, false}},
        {"silent call lane before the delay", {"c", lane(5), lane(), {}, 29.9}, ok, false, false, {}},
        {"silent call lane at the delay",
         {"c", lane(5), lane(), {}, 30},
         ok,
         false,
         false,
         {none, none, false, true}},
        {"silent call lane with proof", {"c", lane(5), lane(), {}, 60}, ok, true, false, {}},
        {"a failed call lane is not unverified",
         {"c", lane(5), lane({}, "Tap gone"), {}, 60},
         ok,
         false,
         false,
         {none, failed("Tap gone"), false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HealthRules::resolve(c.sample, c.microphone, c.proof, c.muted, 30), c.expected);
    }
}

TEST(Supervision, OnlyNewIssuesAreAnnounced) {
    using P = Announcement::Priority;
    const RecordingHealth clear;
    const RecordingHealth deniedAndFailed{denied, failed("Tap gone"), false, false};
    EXPECT_EQ(HealthRules::announcements(clear, deniedAndFailed, "Zoom"),
              (QList<Announcement>{{"Microphone access is off", P::high}}));
    EXPECT_TRUE(HealthRules::announcements(deniedAndFailed, clear, "Zoom").isEmpty())
        << "recovery is not announced";
    EXPECT_EQ(HealthRules::announcements(clear, {none, failed("Tap gone"), false, false}, "Zoom"),
              (QList<Announcement>{{"Tap gone", P::high}}));
    EXPECT_EQ(HealthRules::announcements(clear, {none, none, true, true}, "Zoom"),
              (QList<Announcement>{{"Call audio has not been verified", P::low}, {"Muted in Zoom", P::low}}));
    EXPECT_TRUE(
        HealthRules::announcements({none, none, true, true}, {none, none, false, false}, "Zoom").isEmpty());

    EXPECT_EQ(HealthRules::changeLines(clear, {failed("Boom"), denied, true, true}),
              (QStringList{"microphone lane: captureError(\"Boom\")", "call lane: microphoneDenied",
                           "microphone muted in the call app",
                           "call audio has not been verified yet, asking to check setup"}));
    EXPECT_EQ(HealthRules::changeLines({failed("Boom"), denied, true, true}, clear),
              (QStringList{"microphone lane: none", "call lane: none", "microphone unmuted in the call app",
                           "call audio verification row cleared"}));
}

TEST(Supervision, ThePillRowShowsTheMostUrgentThingFirst) {
    struct Case {
        const char* name;
        RecordingHealth health;
        std::optional<int> countdown;
        std::optional<ConsentRow> consent;
        std::optional<PillRow> expected;
    };
    const RecordingHealth clear;
    const RecordingHealth unverified{none, none, false, true};
    const Case cases[] = {
        {"nothing to say", clear, std::nullopt, std::nullopt, std::nullopt},
        {"the microphone before the call",
         {denied, failed("Tap gone"), false, true},
         30,
         ConsentRow::offered,
         PillRow::attentionRow(Lane::you, denied)},
        {"the call's problem",
         {none, failed("Tap gone"), false, true},
         30,
         ConsentRow::offered,
         PillRow::attentionRow(Lane::call, failed("Tap gone"))},
        {"muted is no row", {none, none, true, false}, std::nullopt, std::nullopt, std::nullopt},
        {"unverified before the countdown", unverified, 30, ConsentRow::offered, PillRow::verification()},
        {"the countdown before the consent", clear, 0, ConsentRow::copied, PillRow::countdown(0)},
        {"the consent reminder", clear, std::nullopt, ConsentRow::copied,
         PillRow::consentRow(ConsentRow::copied)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordingSupervisor::pillRowFor(c.health, c.countdown, c.consent), c.expected);
    }
}

namespace {
class SupervisionModel : public AppModelHarness {
protected:
    // A process whose output the manual recording's global tap hears.
    void playInto(AudioProcessId process, float level) {
        audio.play(process, SimBuffer::constant({48000, 1}, 480, {level}, clock.hostTimeNanos()));
        audio.drain();
    }
};
} // namespace

TEST_F(SupervisionModel, SilentCallAudioIsUnverifiedUntilABufferWithSoundProvesIt) {
    startValidated();
    const auto player = audio.addProcess(7000, {"org.example.player"});
    model->startRecording(std::nullopt, "Manual", "the menu");
    waitForLiveRecording();
    for (int i = 0; i < 31; ++i) {
        playInto(player, 0);
        tick();
    }
    EXPECT_TRUE(model->recordingHealth().callUnverified);
    EXPECT_EQ(model->pillRow(), PillRow::verification());
    EXPECT_EQ(logLines("call audio has not"),
              QStringList{"INFO call audio has not been verified yet, asking to check setup"});
    EXPECT_EQ(surfaces.announcements,
              (QList<Announcement>{{"Call audio has not been verified", Announcement::Priority::low}}));
    EXPECT_FALSE(preferences.value(SystemAudioProof::evidenceKey)) << "peak 0 proves nothing";

    playInto(player, 0.3f);
    tick();
    EXPECT_FALSE(model->recordingHealth().callUnverified);
    EXPECT_TRUE(model->systemAudioProof().hasHistoricalCapture());
    const auto evidence =
        QJsonDocument::fromJson(preferences.value(SystemAudioProof::evidenceKey)->toByteArray()).object();
    EXPECT_EQ(evidence.value("identity").toString(), "test-build");
    EXPECT_TRUE(evidence.value("observedAt").isDouble());
    EXPECT_EQ(logLines("call audio ver"), (QStringList{"INFO call audio verified by a captured buffer",
                                                       "INFO call audio verification row cleared"}));
}

TEST_F(SupervisionModel, AManualRecordingStopsAfterTheSilentMinutes) {
    startValidated();
    const QString callID = [&] {
        model->startRecording(std::nullopt, "Manual", "the menu");
        waitForLiveRecording();
        return *model->recording()->callID;
    }();
    tick(839);
    EXPECT_FALSE(model->autoStopRemaining()) << "only the last 60 s count down";
    std::vector<int> countdown;
    while (model->recording() && countdown.size() < 70) {
        tick();
        if (model->autoStopRemaining())
            countdown.push_back(*model->autoStopRemaining());
    }
    ASSERT_FALSE(model->recording());
    ASSERT_FALSE(countdown.empty());
    EXPECT_EQ(countdown.front(), 60);
    EXPECT_EQ(countdown.back(), 1);
    EXPECT_EQ(countdown.size(), 60u);
    waitForSavedOrIdle();
    ASSERT_TRUE(
        processEventsUntil([&] { return surfaces.count<NoticeEvent::RecordingStoppedAfterSilence>() == 1; }));
    EXPECT_EQ(surfaces.posted.back().event, NoticeEvent::recordingStoppedAfterSilence(15));
    EXPECT_EQ(meta(callID).value("endedBy").toString(), "limit");
}

TEST_F(SupervisionModel, SilenceNeverStopsWithoutMinutesOrForAWatchedApp) {
    for (const double minutes : {0.0, std::nan(""), -5.0}) {
        SCOPED_TRACE(minutes);
        preferences.setManualSilenceMinutes(minutes);
        startValidated();
        model->startRecording(std::nullopt, "Manual", "the menu");
        waitForLiveRecording();
        tick(1000);
        EXPECT_TRUE(model->recording());
        EXPECT_FALSE(model->autoStopRemaining());
        model.reset();
    }
    preferences.setManualSilenceMinutes(1);
    startValidated();
    joinCall(zoom);
    tick(), tick(), tick();
    model->startRecording(zoom, "Manual", "the call prompt");
    waitForLiveRecording();
    tick(200);
    EXPECT_TRUE(model->recording()) << "only manual recordings stop on silence";
}

TEST_F(SupervisionModel, TheLimitStopsOnlyAboveFourHours) {
    startValidated();
    joinCall(zoom);
    tick(), tick(), tick();
    model->startRecording(zoom, "Manual", "the call prompt");
    waitForLiveRecording();
    const Date started = model->recording()->startedAt;
    clock.setNow(addingSeconds(started, 14400));
    internals().superviseRecording();
    EXPECT_TRUE(model->recording()) << "exactly 4 hours";
    clock.setNow(addingSeconds(started, 14400.5));
    internals().superviseRecording();
    EXPECT_FALSE(model->recording());
    waitForSavedOrIdle();
    ASSERT_TRUE(
        processEventsUntil([&] { return surfaces.count<NoticeEvent::RecordingStoppedAtLimit>() == 1; }));
    EXPECT_EQ(surfaces.posted.back().event, NoticeEvent::recordingStoppedAtLimit(4));
}

TEST_F(SupervisionModel, MutingInTheCallAppIsAnnouncedButNotShownInThePill) {
    startValidated();
    const auto process = joinCall(zoom);
    tick(), tick(), tick();
    model->startRecording(zoom, "Manual", "the call prompt");
    waitForLiveRecording();
    tick(6); // the consent row ends
    const auto row = model->pillRow();
    audio.setInput(process, {});
    tick();
    EXPECT_TRUE(model->recordingHealth().muted);
    EXPECT_EQ(model->pillRow(), row);
    EXPECT_EQ(surfaces.announcements, (QList<Announcement>{{"Muted in Zoom", Announcement::Priority::low}}));
    EXPECT_EQ(logLines("microphone muted"), QStringList{"INFO microphone muted in the call app"});
}

TEST_F(SupervisionModel, ADeniedMicrophoneWithAFailedCallTrackIsOneHighAnnouncement) {
    qputenv("CORVANE_TEST_MICROPHONE_STATUS", "denied");
    qputenv("CORVANE_TEST_FAIL_TRACK", "system");
    startValidated();
    model->startRecording(std::nullopt, "Manual", "the menu");
    waitForLiveRecording();
    tick();
    qunsetenv("CORVANE_TEST_MICROPHONE_STATUS");
    qunsetenv("CORVANE_TEST_FAIL_TRACK");
    EXPECT_EQ(model->pillRow(), PillRow::attentionRow(Lane::you, denied));
    EXPECT_EQ(surfaces.announcements,
              (QList<Announcement>{{"Microphone access is off", Announcement::Priority::high}}));
    EXPECT_EQ(logLines("call lane:").size(), 1);
}
