// The setup window's logic over scripted services: what each page's button does, the handlers,
// the checks' refresh and the automatic download, read without drawing anything.
#include "UI/ViewModels/Setup/SetupWindowController.h"

#include "Support/Foundation/ManualClock.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

using Kind = AudioCheckOutcome::Kind;
using Block = SetupWindowController::TrackTestBlock;

struct Services {
    ManualClock clock;
    MicrophoneAuthorization microphone = MicrophoneAuthorization::authorized;
    bool callActive = false;
    bool verified = false;
    bool assistive = false;
    std::optional<bool> notificationServer = true; // empty: the answer is held back
    QList<PrerequisiteCheck> checks;
    bool missing = false;

    struct AudioCheck {
        bool includesMicrophone, endsWhenTheCallLaneHears;
        SetupWindowController::AudioCheckCompletion completion;
    };
    std::vector<AudioCheck> audioChecks;
    std::vector<bool> refreshes; // force flags
    int downloads = 0, cancels = 0, completions = 0, adoptions = 0, notificationReads = 0;
    std::vector<SettingsPane> panes;
    QStringList announcements, log;
    std::optional<QString> writeError;

    SetupWindowController::Services make() {
        SetupWindowController::Services s;
        s.timers = &clock;
        s.liveMicrophone = [this] { return microphone; };
        s.readNotificationServer = [this](std::function<void(bool)> answer) {
            ++notificationReads;
            if (notificationServer)
                answer(*notificationServer);
        };
        s.callActive = [this] { return callActive; };
        s.callAudioVerified = [this] { return verified; };
        s.assistiveNavigation = [this] { return assistive; };
        s.runAudioCheck = [this](bool mic, bool ends, SetupWindowController::AudioCheckCompletion done) {
            audioChecks.push_back({mic, ends, std::move(done)});
        };
        s.cancelAudioCheck = [this] { ++cancels; };
        s.completeSetup = [this] { ++completions; };
        s.refreshChecks = [this](bool force) { refreshes.push_back(force); };
        s.checks = [this] { return checks; };
        s.prerequisitesAreMissing = [this] { return missing; };
        s.download = [this] { ++downloads; };
        s.openSettings = [this](SettingsPane pane) { panes.push_back(pane); };
        s.turnSummariesOff = [this](std::function<void(std::optional<QString>)> done) { done(writeError); };
        s.adoptSummariesOff = [this] { ++adoptions; };
        s.announce = [this](const QString& text) { announcements.append(text); };
        s.appNames = [] { return QStringLiteral("Zoom and Slack"); };
        s.log = [this](const QString& line) { log.append(line); };
        return s;
    }
    std::unique_ptr<SetupWindowController> open(int page = 0,
                                                std::optional<NotificationRowStatus> forced = std::nullopt,
                                                std::optional<double> checkAfter = std::nullopt) {
        auto controller = std::make_unique<SetupWindowController>(make(), page, forced, checkAfter);
        controller->shown();
        return controller;
    }
    void answer(AudioCheckOutcome outcome) {
        auto done = std::move(audioChecks.back().completion);
        done(outcome);
    }
};

PrerequisiteCheck check(const char* name, bool ok = false, bool required = true) {
    PrerequisiteCheck c;
    c.name = QString::fromUtf8(name);
    c.ok = ok;
    c.required = required;
    return c;
}

AudioCheckOutcome heard(std::optional<bool> mic, bool call) {
    return AudioCheckOutcome::completed({mic, call});
}

} // namespace

TEST(SetupWindowController, WalksThePagesAndCompletesOnlyWithDone) {
    Services s;
    s.microphone = MicrophoneAuthorization::denied;
    auto setup = s.open();
    int closes = 0;
    QObject::connect(setup.get(), &SetupWindowController::closeRequested, [&] { ++closes; });
    EXPECT_EQ(setup->title(), "Corvane lives in your system tray.");
    EXPECT_EQ(setup->stepText(), "Step 1 of 4");
    setup->advance();
    EXPECT_EQ(setup->state().page(), 1);
    EXPECT_EQ(setup->primaryLabel(), "Continue Anyway");
    EXPECT_TRUE(setup->showsMicrophoneHelp());
    EXPECT_EQ(setup->microphoneRow().accessibleName(), "Microphone, Denied");
    // Denied already: no request, straight on.
    setup->advance();
    EXPECT_EQ(setup->state().page(), 2);
    EXPECT_FALSE(setup->state().requestingMicrophone());
    EXPECT_EQ(setup->callAudioRow().accessibleName(), "System Audio Recording, Waiting");

    setup->advance();
    ASSERT_EQ(s.audioChecks.size(), 1u);
    EXPECT_FALSE(s.audioChecks[0].includesMicrophone);
    EXPECT_TRUE(s.audioChecks[0].endsWhenTheCallLaneHears);
    EXPECT_TRUE(setup->state().isBusy());
    EXPECT_EQ(setup->callAudioRow().word, "Checking…");
    EXPECT_TRUE(setup->callAudioRow().progress);
    setup->advance(); // a running check is not started twice
    EXPECT_EQ(s.audioChecks.size(), 1u);

    s.verified = true;
    s.answer(heard(std::nullopt, true));
    EXPECT_EQ(setup->callAudioRow().accessibleName(), "System Audio Recording, Verified");
    s.clock.advance(0.59);
    EXPECT_EQ(setup->state().page(), 2);
    s.clock.advance(0.01);
    EXPECT_EQ(setup->state().page(), 3);
    EXPECT_EQ(s.announcements, QStringList({"Step 2 of 4, Corvane needs your microphone.",
                                            "Step 3 of 4, Corvane needs the call audio.",
                                            "Step 4 of 4, Corvane is listening for Zoom and Slack."}));
    EXPECT_EQ(setup->primaryLabel(), "Done");
    EXPECT_EQ(s.completions, 0);
    EXPECT_EQ(closes, 0);
    setup->advance();
    EXPECT_EQ(s.completions, 1);
    EXPECT_EQ(closes, 1);
    setup->closed();
    EXPECT_EQ(s.cancels, 0);
}

TEST(SetupWindowController, CallAudioOutcomesShowTheirStatusAndGuidance) {
    struct Case {
        const char* name;
        AudioCheckOutcome outcome;
        bool callStillActive;
        AudioCheckPhase::Kind phase;
        const char* word;
        const char* label;
        std::optional<QString> guidance;
        bool opensSettings, continues;
    };
    const QString timedOut =
        "The audio check did not finish. Check that the sound server is running, then check again.";
    const Case cases[] = {
        {"heard",
         heard(std::nullopt, true),
         false,
         AudioCheckPhase::Kind::finished,
         "Waiting",
         "Continue",
         {},
         false,
         false},
        {"silent", heard(std::nullopt, false), false, AudioCheckPhase::Kind::finished, "Not confirmed",
         "Check Again", "Check your output device and try again.", true, true},
        {"failed", AudioCheckOutcome::failed("Pulse went away"), false, AudioCheckPhase::Kind::finished,
         "Waiting", "Check Again", "Pulse went away", false, true},
        {"timed out", AudioCheckOutcome::timedOut(), false, AudioCheckPhase::Kind::finished, "Waiting",
         "Check Again", timedOut, false, true},
        {"interrupted",
         AudioCheckOutcome::interrupted(),
         false,
         AudioCheckPhase::Kind::idle,
         "Waiting",
         "Continue",
         {},
         false,
         false},
        {"cancelled, call over",
         AudioCheckOutcome::cancelledByCall(),
         false,
         AudioCheckPhase::Kind::idle,
         "Waiting",
         "Continue",
         {},
         false,
         false},
        {"cancelled, call on",
         AudioCheckOutcome::cancelledByCall(),
         true,
         AudioCheckPhase::Kind::finished,
         "Waiting",
         "Continue",
         {},
         false,
         false},
    };
    for (const Case& c : cases) {
        Services s;
        auto setup = s.open(2);
        setup->advance();
        ASSERT_EQ(s.audioChecks.size(), 1u) << c.name;
        s.callActive = c.callStillActive;
        s.answer(c.outcome);
        EXPECT_EQ(setup->state().callAudioCheck().kind(), c.phase) << c.name;
        EXPECT_EQ(setup->callAudioRow().word, c.word) << c.name;
        EXPECT_EQ(setup->state().primaryLabel(false), c.label) << c.name;
        const auto guidance = setup->callAudioGuidance();
        EXPECT_EQ(guidance.text, c.guidance) << c.name;
        EXPECT_EQ(guidance.textSelectable, c.outcome.kind() == Kind::failed) << c.name;
        EXPECT_EQ(guidance.opensSystemAudioSettings, c.opensSettings) << c.name;
        EXPECT_EQ(guidance.continuesWithoutVerification, c.continues) << c.name;
        s.clock.advance(1);
        const bool heardTheCall = c.outcome.kind() == Kind::completed && c.outcome.result().callHeard;
        EXPECT_EQ(setup->state().page(), heardTheCall ? 3 : 2) << c.name;
    }
}

TEST(SetupWindowController, DuringACallPageTwoWaitsAndWithProofOnePressMovesOn) {
    Services s;
    s.callActive = true;
    auto setup = s.open(2);
    EXPECT_TRUE(setup->showsFinishAfterCall());
    setup->advance();
    EXPECT_TRUE(s.audioChecks.empty());
    setup->continueWithoutVerification();
    EXPECT_EQ(setup->state().page(), 2);

    s.callActive = false;
    s.verified = true;
    EXPECT_FALSE(setup->showsFinishAfterCall());
    setup->advance();
    EXPECT_TRUE(s.audioChecks.empty());
    EXPECT_EQ(setup->state().page(), 3);
}

TEST(SetupWindowController, UnderAScreenReaderNothingMovesByItself) {
    Services s;
    s.assistive = true;
    auto setup = s.open(2);
    setup->advance();
    s.verified = true;
    s.answer(heard(std::nullopt, true));
    s.clock.advance(5);
    EXPECT_EQ(setup->state().page(), 2);
    setup->advance();
    EXPECT_EQ(setup->state().page(), 3);
}

TEST(SetupWindowController, EscapeClosesOnTheFirstAndLastPagesOnly) {
    for (const int page : {0, 1, 2, 3}) {
        Services s;
        auto setup = s.open(page);
        EXPECT_EQ(setup->escape(), page == 0 || page == 3) << page;
        EXPECT_EQ(s.completions, 0) << page;
    }
}

TEST(SetupWindowController, ClosingDuringACheckInterruptsItAndDropsItsLateAnswer) {
    Services s;
    auto setup = s.open(2);
    setup->advance();
    setup->closed();
    EXPECT_EQ(s.cancels, 1);
    EXPECT_EQ(s.completions, 0);
    EXPECT_EQ(s.clock.pendingTimers(), 0);
    auto late = std::move(s.audioChecks.back().completion);
    setup.reset();
    late(heard(std::nullopt, true));
    EXPECT_EQ(s.clock.pendingTimers(), 0);
    // The next opening starts again from the first page.
    EXPECT_EQ(s.open()->state().page(), 0);
}

TEST(SetupWindowController, RefreshesTheChecksWhenShownEveryFiveSecondsAndOnActivation) {
    Services s;
    auto setup = s.open(1);
    EXPECT_EQ(s.refreshes, std::vector<bool>({true}));
    EXPECT_EQ(s.notificationReads, 1);
    s.microphone = MicrophoneAuthorization::denied;
    s.clock.advance(5);
    EXPECT_EQ(s.refreshes, std::vector<bool>({true, false}));
    EXPECT_EQ(setup->state().microphone(), MicrophoneAuthorization::denied);
    s.microphone = MicrophoneAuthorization::authorized;
    setup->activated();
    EXPECT_EQ(s.refreshes, std::vector<bool>({true, false, true}));
    EXPECT_EQ(s.notificationReads, 2);
    EXPECT_EQ(setup->state().microphone(), MicrophoneAuthorization::authorized);
    setup->closed();
    s.clock.advance(60);
    EXPECT_EQ(s.refreshes.size(), 3u);
}

TEST(SetupWindowController, StartsTheModelDownloadOncePerOpeningAndNeverForTheSummaryAccount) {
    Services s;
    s.checks = {check("claude"), check("whisper-cli", true), check("ggml-base.en.bin", true, false)};
    auto setup = s.open();
    EXPECT_EQ(s.downloads, 0);
    s.checks.append(check("ggml-base.en.bin"));
    setup->checksChanged();
    setup->checksChanged();
    EXPECT_EQ(s.downloads, 1);
    auto engine = check("parakeet");
    engine.downloadable = true;
    s.checks = {engine};
    auto again = s.open();
    EXPECT_EQ(s.downloads, 2);
    EXPECT_TRUE(again->automaticDownloadStarted());
}

TEST(SetupWindowController, TheQACheckRunsThePageCheckAfterItsDelayAndNeverForInfOrNaN) {
    for (const double after : {std::numeric_limits<double>::infinity(), std::nan(""), 1e300}) {
        Services s;
        auto setup = s.open(3, std::nullopt, after);
        int steps = 0;
        QObject::connect(setup.get(), &SetupWindowController::setupRunCheck, [&] { ++steps; });
        s.clock.advance(1e4);
        EXPECT_EQ(steps, 0) << after;
    }
    Services s;
    auto setup = s.open(3, std::nullopt, 1.0);
    QObject::connect(setup.get(), &SetupWindowController::setupRunCheck, setup.get(),
                     &SetupWindowController::runCheck);
    s.clock.advance(0.9);
    EXPECT_TRUE(s.audioChecks.empty());
    s.clock.advance(0.1);
    EXPECT_EQ(s.log, QStringList({"qa hooks: running the audio check of setup page 4"}));
    ASSERT_EQ(s.audioChecks.size(), 1u);
    EXPECT_TRUE(s.audioChecks[0].includesMicrophone);
    EXPECT_FALSE(s.audioChecks[0].endsWhenTheCallLaneHears);
}

TEST(SetupWindowController, TheTrackTestBlockShowsEachOutcomeWithItsButtons) {
    struct Case {
        const char* name;
        std::optional<AudioCheckOutcome> outcome; // empty: still running
        bool microphoneDenied;
        Block::Kind kind;
        QStringList lines, buttons;
    };
    const QString youSilent = "We didn't hear you. Try again and say something.";
    const QString callSilent = "Nothing arrived on the call track";
    const Case cases[] = {
        {"running", std::nullopt, false, Block::Kind::running, {"Say something while the meters run"}, {}},
        {"both", heard(true, true), false, Block::Kind::success, {"Both tracks are working."}, {}},
        {"both silent, denied",
         heard(false, false),
         true,
         Block::Kind::verdict,
         {youSilent, callSilent},
         {"Try Again", "Open Microphone Settings…", "Open System Audio Settings…"}},
        {"call silent",
         heard(true, false),
         false,
         Block::Kind::verdict,
         {callSilent},
         {"Open System Audio Settings…", "Check Again"}},
        {"you silent", heard(false, true), false, Block::Kind::verdict, {youSilent}, {"Try Again"}},
        {"failed",
         AudioCheckOutcome::failed("no source"),
         false,
         Block::Kind::failure,
         {"no source"},
         {"Try Again"}},
        {"timed out",
         AudioCheckOutcome::timedOut(),
         false,
         Block::Kind::failure,
         {"The test did not finish. Check that the sound server is running, then try again."},
         {"Try Again"}},
        {"interrupted",
         AudioCheckOutcome::interrupted(),
         false,
         Block::Kind::start,
         {},
         {"Test Both Tracks"}},
    };
    for (const Case& c : cases) {
        Services s;
        if (c.microphoneDenied)
            s.microphone = MicrophoneAuthorization::denied;
        auto setup = s.open(3);
        EXPECT_EQ(setup->trackTestBlock().buttons, QStringList({"Test Both Tracks"})) << c.name;
        setup->runTrackTest();
        if (c.outcome)
            s.answer(*c.outcome);
        const auto block = setup->trackTestBlock();
        EXPECT_EQ(block.kind, c.kind) << c.name;
        EXPECT_EQ(block.lines, c.lines) << c.name;
        EXPECT_EQ(block.buttons, c.buttons) << c.name;
    }
}

TEST(SetupWindowController, EachSuccessfulTrackTestCelebratesOnceAndCallsHoldTheTest) {
    Services s;
    auto setup = s.open(3);
    for (int run = 0; run < 2; ++run) {
        setup->runTrackTest();
        EXPECT_FALSE(setup->state().trackTestCelebrated());
        s.answer(heard(true, true));
        setup->trackTestSuccessShown();
        EXPECT_TRUE(setup->state().trackTestCelebrated());
    }
    EXPECT_EQ(s.audioChecks.size(), 2u);
    setup->press("Open System Audio Settings…");
    setup->press("Open Microphone Settings…");
    EXPECT_EQ(s.panes, std::vector<SettingsPane>({SettingsPane::audioCapture, SettingsPane::microphone}));

    s.callActive = true;
    EXPECT_EQ(setup->trackTestBlock().kind, Block::Kind::afterYourCall);
    setup->runCheck();
    EXPECT_EQ(s.audioChecks.size(), 2u);
    s.callActive = false;
    setup->press("Try Again");
    s.callActive = true;
    s.answer(AudioCheckOutcome::cancelledByCall());
    s.callActive = false;
    EXPECT_EQ(setup->trackTestBlock().lines, QStringList({"Test after your call"}));
}

TEST(SetupWindowController, NotificationsFollowTheServerUnlessForced) {
    struct Case {
        std::optional<NotificationRowStatus> forced;
        std::optional<bool> server;
        NotificationRowStatus shown;
    };
    for (const Case c : {Case{std::nullopt, true, NotificationRowStatus::on},
                         Case{std::nullopt, false, NotificationRowStatus::off},
                         Case{std::nullopt, std::nullopt, NotificationRowStatus::checking},
                         Case{NotificationRowStatus::canAsk, true, NotificationRowStatus::canAsk},
                         Case{NotificationRowStatus::off, true, NotificationRowStatus::off}}) {
        Services s;
        s.notificationServer = c.server;
        auto setup = s.open(3, c.forced);
        setup->allowNotifications();
        EXPECT_EQ(setup->state().notifications(), c.shown) << rawValue(c.shown).toStdString();
    }
    Services s;
    EXPECT_EQ(s.open(3)->notificationsLabel(), "Show call notes as banners");
    s.assistive = true;
    EXPECT_EQ(s.open(3)->notificationsLabel(), "Allow notifications so a call prompt can be announced");
}

TEST(SetupWindowController, SkipSummariesShowsTheErrorOrAdoptsTheChange) {
    Services s;
    s.checks = {check("claude-login")};
    s.missing = true;
    auto setup = s.open(3);
    EXPECT_TRUE(setup->showsSummaryAccountChoice());
    EXPECT_TRUE(setup->showsPrerequisitesMissing());
    s.writeError = "summary.backend: the tool refused it";
    setup->skipSummaries();
    EXPECT_EQ(setup->skipSummariesError(), s.writeError);
    EXPECT_EQ(s.adoptions, 0);
    s.writeError.reset();
    setup->skipSummaries();
    EXPECT_FALSE(setup->skipSummariesError());
    EXPECT_EQ(s.adoptions, 1);

    for (const auto& other : {check("claude", true), check("openai-key"), check("claude", false, false)}) {
        s.checks = {other};
        EXPECT_FALSE(s.open(3)->showsSummaryAccountChoice()) << other.name.toStdString();
    }
}
