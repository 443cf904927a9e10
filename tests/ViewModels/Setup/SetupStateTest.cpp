#include "UI/ViewModels/Setup/SetupState.h"

#include "Support/Foundation/ManualClock.h"
#include "Support/QA/QAHooks.h"
#include "UI/ViewModels/Setup/TrackTestVerdict.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
using Action = TrackTestVerdict::Action;
using Kind = AudioCheckOutcome::Kind;

struct Fixture {
    ManualClock clock;
    MicrophoneAuthorization live = MicrophoneAuthorization::authorized;
    std::unique_ptr<SetupState> make(int page,
                                     MicrophoneAuthorization stored = MicrophoneAuthorization::authorized) {
        return std::make_unique<SetupState>(page, stored, NotificationRowStatus::checking, clock,
                                            [this] { return live; });
    }
};

AudioCheckPhase finished(AudioCheckOutcome outcome) {
    return AudioCheckPhase::finished(std::move(outcome));
}
AudioCheckPhase heard(std::optional<bool> mic, bool call) {
    return finished(AudioCheckOutcome::completed({mic, call}));
}
} // namespace

TEST(TrackTestVerdict, ResolvesEachRowWithTheMicrophoneDeniedOrNot) {
    struct Case {
        std::optional<bool> mic;
        bool call;
        bool youSilent, callSilent;
        std::vector<Action> allowed, denied;
    };
    const Case cases[] = {
        {std::nullopt, true, false, false, {}, {}},
        {std::nullopt,
         false,
         false,
         true,
         {Action::systemAudioSettings, Action::checkAgain},
         {Action::systemAudioSettings, Action::checkAgain}},
        {true, true, false, false, {}, {}},
        {true,
         false,
         false,
         true,
         {Action::systemAudioSettings, Action::checkAgain},
         {Action::systemAudioSettings, Action::checkAgain}},
        {false, true, true, false, {Action::tryAgain}, {Action::tryAgain, Action::microphoneSettings}},
        {false,
         false,
         true,
         true,
         {Action::tryAgain, Action::systemAudioSettings},
         {Action::tryAgain, Action::microphoneSettings, Action::systemAudioSettings}},
    };
    for (const Case& c : cases) {
        for (const bool denied : {false, true}) {
            const auto verdict = TrackTestVerdict::resolve({c.mic, c.call}, denied);
            const std::string where = (c.mic ? (*c.mic ? "mic heard" : "mic silent") : "no mic") +
                                      std::string(c.call ? ", call heard" : ", call silent") +
                                      (denied ? ", denied" : "");
            EXPECT_EQ(verdict.youSilent, c.youSilent) << where;
            EXPECT_EQ(verdict.callSilent, c.callSilent) << where;
            EXPECT_EQ(verdict.actions, denied ? c.denied : c.allowed) << where;
            EXPECT_EQ(verdict.succeeded(), !c.youSilent && !c.callSilent) << where;
        }
    }
}

TEST(SetupState, PrimaryLabelFollowsThePageAndTheCallAudioCheck) {
    Fixture f;
    struct Case {
        int page;
        AudioCheckPhase check;
        bool verified;
        const char* label;
    };
    const Case cases[] = {
        {0, AudioCheckPhase::idle(), false, "Continue"},
        {2, AudioCheckPhase::idle(), false, "Continue"},
        {2, AudioCheckPhase::running(), false, "Continue"},
        {2, heard(std::nullopt, true), false, "Continue"},
        {2, heard(std::nullopt, false), false, "Check Again"},
        {2, heard(std::nullopt, false), true, "Continue"},
        {2, finished(AudioCheckOutcome::failed("no")), false, "Check Again"},
        {2, finished(AudioCheckOutcome::timedOut()), false, "Check Again"},
        {2, finished(AudioCheckOutcome::timedOut()), true, "Continue"},
        {2, finished(AudioCheckOutcome::cancelledByCall()), false, "Continue"},
        {2, finished(AudioCheckOutcome::interrupted()), false, "Continue"},
        {3, AudioCheckPhase::idle(), false, "Done"},
        {7, AudioCheckPhase::idle(), false, "Continue"},
    };
    for (const Case& c : cases) {
        auto state = f.make(c.page);
        state->setCallAudioCheck(c.check);
        EXPECT_EQ(state->primaryLabel(c.verified), c.label) << c.page << " " << c.label;
    }
}

TEST(SetupState, MicrophoneLabelAndGrantFollowTheLiveReadingAndTheOverride) {
    Fixture f;
    using M = MicrophoneAuthorization;
    struct Case {
        M stored, live;
        const char* forced; // nullptr: unset
        const char* label;
        bool granted;
        const char* page1;
    };
    const Case cases[] = {
        {M::authorized, M::authorized, nullptr, "Granted", true, "Continue"},
        {M::authorized, M::denied, nullptr, "Denied", false, "Continue Anyway"},
        {M::denied, M::authorized, nullptr, "Denied", false, "Continue"},
        {M::notDetermined, M::authorized, nullptr, "Waiting", false, "Continue"},
        {M::authorized, M::authorized, "denied", "Denied", false, "Continue Anyway"},
        {M::authorized, M::denied, "granted", "Granted", true, "Continue"},
        {M::authorized, M::denied, "Granted", "Denied", false, "Continue Anyway"},
    };
    for (const Case& c : cases) {
        if (c.forced)
            qputenv("CORVANE_TEST_MICROPHONE_STATUS", c.forced);
        else
            qunsetenv("CORVANE_TEST_MICROPHONE_STATUS");
        f.live = c.live;
        auto state = f.make(1, c.stored);
        EXPECT_EQ(state->microphoneLabel(), c.label) << c.label;
        EXPECT_EQ(state->microphoneIsGranted(), c.granted) << c.label;
        EXPECT_EQ(state->primaryLabel(false), c.page1) << c.label;
    }
    qunsetenv("CORVANE_TEST_MICROPHONE_STATUS");
}

TEST(SetupState, TitlesAreClampedAndAnnouncedWithTheirStep) {
    EXPECT_EQ(SetupState::title(-1, "Zoom"), SetupState::title(0, "Zoom"));
    EXPECT_EQ(SetupState::title(0, "Zoom"), "Corvane lives in your system tray.");
    EXPECT_EQ(SetupState::title(7, "Zoom and Teams"), "Corvane is listening for Zoom and Teams.");
    EXPECT_EQ(SetupState::title(7, "Zoom"), SetupState::title(3, "Zoom"));
    Fixture f;
    auto state = f.make(1);
    EXPECT_EQ(state->announcement("Zoom"), "Step 2 of 4, Corvane needs your microphone.");
    state->setPage(3);
    EXPECT_EQ(state->announcement("Zoom"), "Step 4 of 4, Corvane is listening for Zoom.");
}

TEST(SetupState, BusyWhileEitherCheckRunsOnAnyPageOrTheMicrophoneIsAsked) {
    Fixture f;
    auto state = f.make(0);
    EXPECT_FALSE(state->isBusy());
    state->setTrackTest(AudioCheckPhase::running());
    EXPECT_TRUE(state->isBusy());
    state->setTrackTest(heard(true, true));
    state->setCallAudioCheck(AudioCheckPhase::running());
    EXPECT_TRUE(state->isBusy());
    state->setCallAudioCheck(AudioCheckPhase::idle());
    state->setRequestingMicrophone(true);
    EXPECT_TRUE(state->isBusy());
}

TEST(SetupState, TheAutomaticAdvanceWaitsSixTenthsAndGivesWayToManualMoves) {
    Fixture f;
    {
        // Two calls within the delay: one move, to the second target.
        auto state = f.make(1);
        int moves = 0;
        QObject::connect(state.get(), &SetupState::pageChanged, [&] { ++moves; });
        state->advanceOnceTheRowIsSeen(2, false);
        f.clock.advance(0.3);
        state->advanceOnceTheRowIsSeen(3, false);
        f.clock.advance(0.5);
        EXPECT_EQ(state->page(), 1);
        f.clock.advance(0.1);
        EXPECT_EQ(state->page(), 3);
        EXPECT_EQ(moves, 1);
        EXPECT_FALSE(state->hasScheduledAdvance());
    }
    {
        // A manual move cancels the pending one.
        auto state = f.make(1);
        state->advanceOnceTheRowIsSeen(2, false);
        state->cancelScheduledAdvance();
        state->setPage(2);
        f.clock.advance(5);
        EXPECT_EQ(state->page(), 2);
    }
    {
        // Under assistive navigation nothing moves, and a pending advance stays.
        auto state = f.make(1);
        state->advanceOnceTheRowIsSeen(2, true);
        EXPECT_FALSE(state->hasScheduledAdvance());
        state->advanceOnceTheRowIsSeen(2, false);
        state->advanceOnceTheRowIsSeen(3, true);
        f.clock.advance(1);
        EXPECT_EQ(state->page(), 2);
    }
    {
        // A closed window's state is gone before its advance fires.
        auto state = f.make(1);
        state->advanceOnceTheRowIsSeen(2, false);
        state.reset();
        EXPECT_EQ(f.clock.pendingTimers(), 0);
        f.clock.advance(1);
    }
}

TEST(SetupState, ChangesAreSignalledOnlyWhenAFieldChanges) {
    Fixture f;
    auto state = f.make(0);
    int changes = 0, checks = 0;
    QObject::connect(state.get(), &SetupState::changed, [&] { ++changes; });
    QObject::connect(state.get(), &SetupState::callAudioCheckChanged, [&] { ++checks; });
    state->setCallAudioCheck(AudioCheckPhase::idle());
    state->setCallAudioCheck(finished(AudioCheckOutcome::failed("a")));
    state->setCallAudioCheck(finished(AudioCheckOutcome::failed("a")));
    state->setCallAudioCheck(finished(AudioCheckOutcome::failed("b")));
    state->setNotifications(NotificationRowStatus::on);
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(changes, 3);
}
