// The call detail's state and commands over a real application model and fixture call folders,
// without pixels: the derived flags, the summary's arrival, the texts, the pending and failure
// states, every failure action, the menus' state and commands, the toolbar's plan, the drill and
// the live column's choice.
#include "CallDetailFixtures.h"

#include "Platform/Simulated/SimDesktopOpener.h"
#include "Platform/Simulated/SimTerminalLauncher.h"
#include "Platform/TextBoard.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/Pasteboard.h"
#include "Support/Foundation/AtomicFile.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/L10n.h"
#include "Support/Setup/SetupService.h"

#include <QFile>

using namespace corvane;
using namespace corvane::test;

namespace {

using Kind = Failure::Action::Kind;

class Board final : public TextBoard {
public:
    std::optional<QString> text() const override { return shown; }
    void setText(const std::optional<QString>& t) override { shown = t.value_or(QString()); }
    QString shown;
};

class CallDetailControllerTest : public CallDetailHarness {
protected:
    void SetUp() override {
        CallDetailHarness::SetUp();
        ExternalOpener::setBackend(&opener);
        ExternalOpener::overrideQAMode(false);
        Pasteboard::setGeneralBoard(&board);
    }
    void TearDown() override {
        CallDetailHarness::TearDown();
        ExternalOpener::overrideQAMode(std::nullopt);
        ExternalOpener::setBackend(nullptr);
        Pasteboard::setGeneralBoard(nullptr);
    }
    void doneCall(const QString& id = "c", bool withAudio = true) {
        writeDetailCall(id, "done", {}, twoTurns, summaryWithItems, withAudio);
    }

    SimDesktopOpener opener;
    Board board;
};

TEST_F(CallDetailControllerTest, DerivedFlagsFollowTheTabTheTranscriptTheWidthAndTheStatus) {
    doneCall("c");
    writeDetailCall("empty", "done", {}, noSegments, summaryWithItems, true);
    writeDetailCall("rec", "recording", {}, twoTurns, nullptr, true);
    struct Case {
        QString id;
        DetailTab tab;
        std::optional<double> width;
        bool transcriptShowing, showsSummary, showsPending, accessoryBar;
    };
    const Case cases[] = {
        {"c", DetailTab::transcript, 719, true, true, false, true},
        {"c", DetailTab::transcript, 720, true, true, false, false},
        {"c", DetailTab::summary, std::nullopt, false, true, false, false},
        {"empty", DetailTab::transcript, 500, false, false, true, true},
        {"empty", DetailTab::summary, 500, false, true, false, true},
        {"rec", DetailTab::transcript, 500, false, false, true, false},
    };
    for (const Case& c : cases) {
        open(c.id, c.tab);
        if (c.width)
            detail->setMeasuredWidth(*c.width);
        SCOPED_TRACE(
            (c.id + " " + rawValue(c.tab) + " " + QString::number(c.width.value_or(-1))).toStdString());
        EXPECT_EQ(detail->transcriptShowing(), c.transcriptShowing);
        EXPECT_EQ(detail->showsSummary(), c.showsSummary);
        EXPECT_EQ(detail->showsPending(), c.showsPending);
        EXPECT_EQ(detail->showsAccessoryBar(), c.accessoryBar);
    }
    EXPECT_EQ(detail->detailState().canProcessAgain, false) << "recording";
    open("empty");
    EXPECT_FALSE(detail->detailState().hasTranscript);
    EXPECT_TRUE(detail->detailState().canProcessAgain);
}

// Read off the main thread, the transcript lands after the detail opened: until then neither the
// transcript nor a message about it shows, on either tab; then the flags are those of a transcript
// read before, and an unchanged file reads again at once.
TEST_F(CallDetailControllerTest, ATranscriptReadOffTheMainThreadShowsNothingUntilItLands) {
    doneCall("c");
    writeDetailCall("quiet", "done", {}, noSegments, nullptr, true);
    transcriptOffMainThread = true;
    struct Case {
        QString id;
        DetailTab tab;
        bool transcriptShowing, showsSummary;
        std::optional<CallDetailController::Pending::Kind> pending;
    } cases[] = {
        {"c", DetailTab::transcript, true, true, std::nullopt},
        {"c", DetailTab::summary, false, true, std::nullopt},
        {"quiet", DetailTab::summary, false, false, CallDetailController::Pending::Kind::noSpeech},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.id + " " + rawValue(c.tab)).toStdString());
        open(c.id, c.tab);
        int changes = 0;
        QObject::connect(detail.get(), &CallDetailController::changed, [&] { ++changes; });
        EXPECT_TRUE(detail->transcriptLoading());
        EXPECT_FALSE(detail->transcript());
        EXPECT_FALSE(detail->transcriptShowing());
        EXPECT_FALSE(detail->pending()) << "no message about a transcript still being read";
        EXPECT_EQ(detail->showsPending(), c.id == "quiet") << "no summary: its place waits";
        ASSERT_TRUE(processEventsUntil([&] { return !detail->transcriptLoading(); }));
        EXPECT_GE(changes, 1);
        EXPECT_TRUE(detail->transcript());
        EXPECT_EQ(detail->transcriptShowing(), c.transcriptShowing);
        EXPECT_EQ(detail->showsSummary(), c.showsSummary);
        if (detail->showsPending()) {
            ASSERT_TRUE(detail->pending());
            EXPECT_EQ(std::optional(detail->pending()->kind), c.pending);
        }
        EXPECT_EQ(detail->detailState().hasTranscript, c.id == "c");
        detail->loadContent();
        EXPECT_FALSE(detail->transcriptLoading()) << "read again, the transcript it has stays";
    }
}

TEST_F(CallDetailControllerTest, AnArrivingSummaryFadesThePendingMessageOutInTwoSteps) {
    writeDetailCall("c", "summarizing", {}, twoTurns, nullptr, true);
    open("c");
    EXPECT_FALSE(detail->summaryPresented());
    EXPECT_TRUE(detail->showsPending());

    const auto arrive = [&] {
        ASSERT_TRUE(writeFile(home() + "/calls/c/summary.json", summaryWithItems));
        reload();
    };
    arrive();
    EXPECT_TRUE(detail->pendingLeaving());
    EXPECT_FALSE(detail->summaryPresented());
    EXPECT_TRUE(detail->showsPending());
    clock.advance(0.1);
    EXPECT_TRUE(detail->summaryPresented());
    EXPECT_TRUE(detail->pendingLeaving());
    clock.advance(0.1);
    EXPECT_FALSE(detail->pendingLeaving());
    EXPECT_FALSE(detail->showsPending());

    // The summary vanishing brings the pending message back at once.
    QFile::remove(home() + "/calls/c/summary.json");
    reload();
    EXPECT_FALSE(detail->summaryPresented());
    EXPECT_TRUE(detail->showsPending());

    // Closed 0.15 s into an arrival: nothing more changes.
    arrive();
    clock.advance(0.15);
    EXPECT_TRUE(detail->summaryPresented());
    detail->close();
    clock.advance(1);
    EXPECT_TRUE(detail->pendingLeaving());

    // A detail that opens on a summary runs no arrival.
    open("c");
    EXPECT_TRUE(detail->summaryPresented());
    EXPECT_FALSE(detail->pendingLeaving());
}

TEST_F(CallDetailControllerTest, ProvenanceNamesThePlaceAndAModelThatIsNotAnAddress) {
    const auto transcript = [](std::optional<QString> backend, std::optional<QString> name) {
        CallTranscript t;
        t.backend = std::move(backend);
        t.model = std::move(name);
        return std::optional(t);
    };
    EXPECT_EQ(CallDetailController::provenance(transcript("local", "ggml-large-v3-turbo-q5_0.bin"), true),
              "Transcribed on this computer with Whisper ggml-large-v3-turbo-q5_0.bin. Check important "
              "details against the audio.");
    EXPECT_EQ(CallDetailController::provenance(transcript("server", "https://asr.example.com/v1"), true),
              "Transcribed on the server with Whisper. Check important details against the audio.");
    EXPECT_EQ(CallDetailController::provenance(transcript(std::nullopt, std::nullopt), true),
              "Transcribed with Whisper. Check important details against the audio.");
    EXPECT_EQ(CallDetailController::provenance(transcript("local", std::nullopt), false),
              "Transcribed on this computer with Whisper. Check important details against the audio. "
              "Audio for this call is no longer on disk.");

    writeDetailCall("bad", "done", {}, "{not json", nullptr, false);
    open("bad", DetailTab::transcript);
    EXPECT_EQ(detail->provenance(), std::nullopt) << "an unreadable transcript has no line";
    EXPECT_EQ(detail->pending()->title, "No transcript");
}

TEST_F(CallDetailControllerTest, TheSubtitleIsALabelOfDateSourceDurationAndInterruption) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    qputenv("TZ", "UTC");
    writeDetailCall("c", "done", R"(,"endedBy":"sleep")", twoTurns, nullptr, false);
    open("c");
    EXPECT_EQ(detail->subtitle(),
              QString::fromUtf8("Sat 14 Mar 9:00 AM · Slack · 23 min, 45 sec · interrupted"));
    QLocale::setDefault(QLocale::c());
    qunsetenv("TZ");
}

TEST_F(CallDetailControllerTest, SpeakerChangesAreSpokenOnlyWhilePlayingTheShownTranscriptWithAScreenReader) {
    doneCall("c");
    open("c", DetailTab::transcript);
    const auto spoken = [&] { return surfaces.announcements.size(); };
    screenReader.setRunning(true);
    player->moveTo(5); // paused: followed, not spoken
    EXPECT_EQ(spoken(), 0);
    player->moveTo(0);
    player->togglePlayback();
    player->moveTo(0.5); // still Dana, who spoke at time 0
    EXPECT_EQ(spoken(), 0);
    player->moveTo(5);
    ASSERT_EQ(spoken(), 1);
    EXPECT_EQ(surfaces.announcements[0].text, "Me speaking");
    EXPECT_EQ(surfaces.announcements[0].priority, Announcement::Priority::low);
    player->moveTo(6);
    EXPECT_EQ(spoken(), 1) << "once per change";

    detail->chooseTab(DetailTab::summary);
    player->moveTo(1);
    EXPECT_EQ(spoken(), 1) << "the summary tab";
    detail->chooseTab(DetailTab::transcript);
    screenReader.setRunning(false);
    player->moveTo(5);
    EXPECT_EQ(spoken(), 1) << "no screen reader";
    screenReader.setRunning(true);
    player->moveTo(1);
    EXPECT_EQ(spoken(), 2);
}

TEST_F(CallDetailControllerTest, PendingPicksTheFirstStateThatApplies) {
    using Run = CallDetailController::PendingButton::Run;
    writeDetailCall("none", "done");
    writeDetailCall("quiet", "done", {}, noSegments, nullptr, false);
    writeDetailCall("quietAudio", "done", {}, noSegments, nullptr, true);
    struct Case {
        QString id;
        DetailTab tab;
        QString backend;
        QString title, description;
        QStringList buttons;
    };
    const Case cases[] = {
        {"none",
         DetailTab::summary,
         "claude-cli",
         "No summary",
         "Check the summary settings or process this call again.",
         {"Open Settings…", "Process Again"}},
        {"none",
         DetailTab::transcript,
         "none",
         "No transcript",
         "A transcript is not available for this call.",
         {"Open Settings…", "Process Again"}},
        {"none",
         DetailTab::summary,
         "none",
         "No summary",
         "Summaries are off in Settings.",
         {"Open Settings…"}},
        {"quiet",
         DetailTab::summary,
         "none",
         "No speech was transcribed",
         "No speech was found in the available audio. Play it to check.",
         {"Move to Trash"}},
        {"quietAudio",
         DetailTab::summary,
         "none",
         "No speech was transcribed",
         "No speech was found in the available audio. Play it to check.",
         {"Play Audio", "Move to Trash"}},
    };
    for (const Case& c : cases) {
        config.reading.summaryBackend = c.backend;
        model.reset();
        open(c.id, c.tab);
        SCOPED_TRACE((c.id + " " + c.backend).toStdString());
        const auto pending = detail->pending();
        ASSERT_TRUE(pending);
        EXPECT_EQ(pending->title, c.title);
        EXPECT_EQ(pending->description, c.description);
        QStringList titles;
        for (const auto& button : pending->buttons)
            titles << button.title;
        EXPECT_EQ(titles, c.buttons);
        if (c.buttons.size() == 2 && c.buttons[1] == "Process Again") {
            EXPECT_TRUE(pending->buttons[1].enabled);
        }
        if (c.id == "quietAudio") {
            EXPECT_TRUE(pending->buttons[0].prominent);
            EXPECT_TRUE(pending->buttons[1].destructive);
            EXPECT_EQ(pending->buttons[0].run, Run::failureAction);
        }
    }
}

TEST_F(CallDetailControllerTest, TheStateBlockAndTheSetupFacts) {
    writeDetailCall("failed", "failed", R"(,"error":"whisper-cli exited with status 1")");
    writeDetailCall("waiting", "recorded", R"(,"waitingFor":"model")");
    writeDetailCall("done", "done", {}, twoTurns, summaryWithItems);
    open("failed");
    const auto failed = detail->stateBlock();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->title, Failure::from(QString("whisper-cli exited with status 1"), false).title);
    open("done");
    EXPECT_EQ(detail->stateBlock(), std::nullopt);

    const auto check = [](QString name, bool ok, bool required = true, std::optional<QString> reason = {}) {
        PrerequisiteCheck c;
        c.name = std::move(name);
        c.ok = ok;
        c.required = required;
        c.reason = std::move(reason);
        return c;
    };
    EXPECT_EQ(CallDetailController::missingEngine({check("ffmpeg", false), check("whisper-cli", false)}),
              "ffmpeg");
    EXPECT_EQ(
        CallDetailController::missingEngine({check("whisper-cli", false, false), check("ffprobe", true)}),
        std::nullopt);
    EXPECT_TRUE(
        CallDetailController::claudeLoginMissing({check("claude-login", false, true, "not-logged-in")}));
    EXPECT_FALSE(CallDetailController::claudeLoginMissing({check("claude-login", false, true, "other")}));

    const auto fraction = [](bool downloading, bool paused, double received, double total) {
        ModelDownloadProgress p;
        p.received = received;
        p.total = total;
        return CallDetailController::modelDownload(downloading, paused, p);
    };
    EXPECT_EQ(fraction(true, false, 3e8, 1e9)->fraction, 0.3);
    EXPECT_EQ(fraction(true, false, 2e9, 1e9)->fraction, 1.0);
    EXPECT_EQ(fraction(true, false, 5, 0)->fraction, std::nullopt);
    EXPECT_TRUE(fraction(false, true, 0, 0)->paused);
    EXPECT_EQ(fraction(false, false, 1, 1), std::nullopt);
}

TEST_F(CallDetailControllerTest, EveryFailureActionRunsItsEffect) {
    useFakeRoad();
    doneCall("c");
    open("c");
    const auto perform = [&](Failure::Action action) { detail->perform(action); };

    perform(Failure::Action::copyInstallCommand("apt install ffmpeg"));
    EXPECT_EQ(board.shown, "apt install ffmpeg");
    EXPECT_EQ(notices.takeLast(), "Copied");

    perform(Failure::Action::of(Kind::openMicrophoneSettings));
    perform(Failure::Action::of(Kind::openSystemAudioSettings));
    EXPECT_EQ(opener.panes.size(), 2);
    EXPECT_EQ(opener.panes[0], SettingsPane::microphone);
    perform(Failure::Action::of(Kind::showLog));
    perform(Failure::Action::of(Kind::openConfig));
    perform(Failure::Action::of(Kind::openStorage));
    perform(Failure::Action::of(Kind::installClaudeCode));
    ASSERT_EQ(opener.opened.size(), 4);
    EXPECT_TRUE(opener.opened[0].toLocalFile().endsWith("/logs/pipeline.log"));
    EXPECT_EQ(opener.opened[1].toLocalFile(), CorvanePaths::configFile());
    EXPECT_EQ(opener.opened[2].toLocalFile(), CorvanePaths::home());
    EXPECT_EQ(opener.opened[3].scheme(), "https");
    perform(Failure::Action::of(Kind::revealInFinder));
    ASSERT_EQ(opener.revealed.size(), 1);
    EXPECT_TRUE(opener.revealed[0].endsWith("/calls/c"));

    QStringList opened;
    model->registerWindowOpeners({{AppWindow::setup, [&] { opened << "setup"; }},
                                  {AppWindow::settings, [&] { opened << "settings"; }}},
                                 "test");
    perform(Failure::Action::of(Kind::openSetup));
    EXPECT_EQ(opened, QStringList{"setup"});
    perform(Failure::Action::of(Kind::useAPIKey));
    EXPECT_EQ(settingsOpened, 1);

    perform(Failure::Action::of(Kind::playAudio));
    EXPECT_TRUE(player->isPlaying());
    perform(Failure::Action::of(Kind::playAudio));
    EXPECT_FALSE(player->isPlaying());
    perform(Failure::Action::of(Kind::moveToTrash));
    EXPECT_EQ(trashes, 1);
    perform(Failure::Action::of(Kind::importAudio));
    EXPECT_EQ(imports, 1);

    perform(Failure::Action::of(Kind::writeNotes));
    EXPECT_EQ(processed, QStringList{"c resume"});

    // Skip Summaries: notes are written on success; a failure says so in the window's alert.
    perform(Failure::Action::of(Kind::skipSummaries));
    ASSERT_TRUE(summariesOff);
    std::exchange(summariesOff, {})(std::nullopt);
    EXPECT_EQ(processed.size(), 2);
    perform(Failure::Action::of(Kind::skipSummaries));
    std::exchange(summariesOff, {})(QString("The file is read-only."));
    EXPECT_EQ(processed.size(), 2);
    EXPECT_EQ(model->store().lastError(), "Could not turn summaries off: The file is read-only.");
    EXPECT_EQ(detail->errorLine(), model->store().lastError());

    perform(Failure::Action::of(Kind::tryAgain));
    EXPECT_TRUE(model->locallyQueued().contains("c"));

    // Setup's actions need the service; without one they do nothing, and nothing breaks.
    perform(Failure::Action::of(Kind::checkAgain));
    perform(Failure::Action::of(Kind::downloadModel));
    perform(Failure::Action::of(Kind::pauseDownload));
    perform(Failure::Action::of(Kind::resumeDownload));
    perform(Failure::Action::of(Kind::logInToClaude));
    EXPECT_FALSE(detail->loginRequested());
}

TEST_F(CallDetailControllerTest, LoggingInToClaudeWaitsForTheFreshCheck) {
    qputenv("FAKE_SCENARIO",
            R"({"doctor":{"lines":["{\"event\":\"check\",\"name\":\"claude-login\",\"ok\":false,)"
            R"(\"required\":true,\"reason\":\"not-logged-in\",\"detail\":\"\"}"],"delay":0.2}})");
    SimTerminalLauncher terminal;
    setup = std::make_unique<SetupService>(clock);
    setup->setTerminalLauncher(&terminal);
    writeDetailCall("f", "failed", R"(,"error":"claude reported an error: Invalid API key")");
    open("f");
    detail->perform(Failure::Action::of(Kind::logInToClaude));
    EXPECT_TRUE(detail->loginRequested());
    EXPECT_TRUE(terminal.started.isEmpty());
    EXPECT_TRUE(opener.opened.isEmpty());
    ASSERT_TRUE(processEventsUntil([&] { return !detail->loginRequested(); }, 20000));
    EXPECT_TRUE(!terminal.started.isEmpty() || !opener.opened.isEmpty()) << "the login, once checked";
    EXPECT_TRUE(CallDetailController::claudeLoginMissing(setup->checks()));
    ASSERT_TRUE(detail->stateBlock());
    EXPECT_EQ(detail->stateBlock()->kind, Failure::Kind::claudeLogin);
    detail.reset();
    setup.reset();
}

TEST_F(CallDetailControllerTest, ACallThatLeftTheListIsActedOnNoMore) {
    useFakeRoad();
    doneCall("c");
    open("c");
    ASSERT_TRUE(detail->isListed());
    QDir(home() + "/calls/c").removeRecursively();
    reload();
    EXPECT_FALSE(detail->isListed());
    for (Kind kind : {Kind::revealInFinder, Kind::writeNotes, Kind::tryAgain, Kind::moveToTrash,
                      Kind::playAudio, Kind::skipSummaries})
        detail->perform(Failure::Action::of(kind));
    CallDetailActions actions = detail->detailActions();
    actions.copySummary();
    actions.copyTranscript();
    actions.copyChecklist();
    actions.markAll(true);
    actions.processAgain();
    actions.revealInFinder();
    detail->drive({30.0, true, 2, true});
    EXPECT_TRUE(processed.isEmpty());
    EXPECT_TRUE(opener.revealed.isEmpty());
    EXPECT_EQ(trashes, 0);
    EXPECT_FALSE(summariesOff);
    EXPECT_TRUE(board.shown.isEmpty());
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_FALSE(QFile::exists(home() + "/calls/c/actions.json"));
    EXPECT_FALSE(detail->canMoveToTrash());
    EXPECT_FALSE(detail->detailState().canProcessAgain);
}

TEST_F(CallDetailControllerTest, DetailStateFollowsTheActivity) {
    writeDetailCall("done", "done", {}, twoTurns, summaryWithItems, true);
    writeDetailCall("failed", "failed", R"(,"error":"boom")");
    writeDetailCall("waiting", "recorded", R"(,"waitingFor":"model")");
    writeDetailCall("rec", "recording");
    writeDetailCall("queued", "transcribing");
    struct Case {
        QString id;
        bool canProcessAgain;
    };
    for (const Case& c :
         {Case{"done", true}, Case{"failed", true}, Case{"waiting", true}, Case{"rec", false}}) {
        open(c.id);
        EXPECT_EQ(detail->detailState().canProcessAgain, c.canProcessAgain) << c.id.toStdString();
    }
    open("done", DetailTab::transcript);
    detail->setFindBarOpen(true);
    const CallDetailState state = detail->detailState();
    EXPECT_EQ(state, (CallDetailState{true, true, true, true, true, true, true}));
    detail->chooseTab(DetailTab::summary);
    EXPECT_FALSE(detail->detailState().findBarOpen) << "only while the transcript shows";
    EXPECT_EQ(writtenTabs, QList<DetailTab>{DetailTab::summary});
}

TEST_F(CallDetailControllerTest, CopiesGiveTheirTextAndNotice) {
    const char* others =
        R"({"segments":[{"start":0,"end":1,"speaker":"Dana","track":"mic","text":"Morning!"},)"
        R"({"start":1,"end":2,"speaker":"Others","track":"system","text":"Hi."},)"
        R"({"start":2,"end":3,"speaker":"Others","track":"mic","text":"Sure."}]})";
    L10n::setTestTransform([](const QString& s) { return s == "Others" ? QString("Autres") : s; });
    writeDetailCall("c", "done", {}, others, summaryWithItems, false);
    open("c");
    detail->copyTranscript();
    EXPECT_EQ(board.shown, "Dana: Morning!\n\nAutres: Hi.\n\nOthers: Sure.");
    EXPECT_EQ(notices.takeLast(), "Transcript Copied");
    L10n::setTestTransform({});
    detail->copySummary();
    EXPECT_EQ(board.shown, "# Budget review\n\nWe went over the budget.\n");
    EXPECT_EQ(notices.takeLast(), "Summary Copied");
    detail->copyChecklist();
    EXPECT_EQ(board.shown, "- [ ] Dana: Send the numbers (Friday)\n- [ ] Me: Book the room");
    EXPECT_EQ(notices.takeLast(), "Checklist Copied");
}

TEST_F(CallDetailControllerTest, MarkAllAdoptsOnlyASavedState) {
    doneCall("c");
    open("c");
    {
        AtomicFile::ScopedWriteFailure fails(
            [](const QString& path) { return path.endsWith("actions.json"); });
        detail->markAll(true);
    }
    EXPECT_TRUE(detail->actions().items.empty());
    ASSERT_TRUE(model->store().lastError());
    EXPECT_TRUE(model->store().lastError()->startsWith("Could not save the checklist: "));
    detail->markAll(true);
    EXPECT_EQ(detail->actions().items.size(), 2u);
    EXPECT_TRUE(QFile::exists(home() + "/calls/c/actions.json"));
}

TEST_F(CallDetailControllerTest, TheToolbarPlanAndTheClock) {
    using Plan = CallDetailController::Toolbar;
    EXPECT_EQ(CallDetailController::toolbar(false, false, 1000, 0), (Plan{true, false, std::nullopt, 1}));
    EXPECT_EQ(CallDetailController::toolbar(true, false, 1000, 0), (Plan{false, false, std::nullopt, 1}));
    EXPECT_EQ(CallDetailController::toolbar(false, true, std::nullopt, 90).scrubberWidth, 160);
    EXPECT_EQ(CallDetailController::toolbar(false, true, 719, 90).scrubberWidth, std::nullopt);
    EXPECT_EQ(CallDetailController::toolbar(false, true, 720, 90).scrubberWidth, 160);
    EXPECT_EQ(CallDetailController::toolbar(false, true, 900, 90).scrubberWidth, 160);
    EXPECT_EQ(CallDetailController::toolbar(false, true, 900.5, 90).scrubberWidth, 200);
    EXPECT_EQ(CallDetailController::toolbar(false, true, 900.5, 0.5).rangeEnd, 1);
    EXPECT_EQ(CallDetailController::toolbar(false, true, 900.5, 90).rangeEnd, 90);

    const QString minus = QString(QChar(0x2212));
    EXPECT_EQ(CallDetailController::clockText(30, 20, true), minus + "00:00");
    EXPECT_EQ(CallDetailController::clockText(0, 5400, true), minus + "1:30:00");
    EXPECT_EQ(CallDetailController::clockText(3599.9, 5400, false), "59:59");
    EXPECT_EQ(CallDetailController::clockText(3600, 5400, false), "1:00:00");
}

TEST_F(CallDetailControllerTest, SkipsAndTheDrillMoveThePlayer) {
    doneCall("c");
    open("c");
    CallDetailActions actions = detail->detailActions();
    player->moveTo(10);
    actions.skipForward();
    EXPECT_EQ(player->seconds(), 20);
    EXPECT_FALSE(player->isPlaying());
    player->moveTo(5);
    actions.skipBack();
    EXPECT_EQ(player->seconds(), 0);

    detail->drive({30.0, false, std::nullopt, false});
    EXPECT_FALSE(player->isPlaying()) << "a seek keeps the state";
    player->length = 60;
    player->togglePlayback();
    detail->drive({30.0, false, std::nullopt, false});
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->seconds(), 30);
    detail->drive({std::nullopt, true, std::nullopt, false});
    EXPECT_FALSE(player->isPlaying()) << "play toggles";
    detail->drive({std::nullopt, false, 3, false});
    EXPECT_EQ(detail->forcedHover(), 3);
    EXPECT_TRUE(detail->following());
    detail->drive({std::nullopt, false, std::nullopt, true});
    EXPECT_EQ(detail->forcedHover(), 3);
    EXPECT_FALSE(detail->following());

    actions.setRate(1.5f);
    EXPECT_EQ(player->speed, 1.5f);
    actions.setChannel(PlaybackChannel::call);
    EXPECT_EQ(actions.channel(), PlaybackChannel::call);
    actions.showActionItems();
    EXPECT_TRUE(detail->takeActionItemsRequest());
    EXPECT_FALSE(detail->takeActionItemsRequest());
}

TEST_F(CallDetailControllerTest, AnAudioFileThatDoesNotOpenShowsItsErrorUnderTheSummary) {
    audioOpens = false;
    doneCall("c");
    open("c");
    EXPECT_FALSE(detail->hasAudio());
    EXPECT_EQ(detail->toolbar().playback, false);
    EXPECT_EQ(detail->errorLine(), "The audio file could not be opened.");
    model->store().setLastError(QString("Could not save the checklist: disk full"));
    EXPECT_EQ(detail->errorLine(), "Could not save the checklist: disk full") << "the store's error wins";
}

TEST_F(CallDetailControllerTest, TheLiveColumnIsChosenByActivity) {
    writeDetailCall("stale", "recording");
    open("stale");
    EXPECT_NE(detail->recordingContent(), CallDetailController::RecordingContent::live);
    EXPECT_EQ(CallDetailController::liveSpacings(2), (CallDetailController::LiveSpacings{32, 16, 24}));
    EXPECT_EQ(CallDetailController::liveSpacings(1), (CallDetailController::LiveSpacings{16, 8, 12}));
}

} // namespace

namespace {

TEST_F(CallDetailControllerTest,
       ASearchHitInTheTranscriptAloneIsFoundThereAndShowActionsGoesBackToTheSummary) {
    doneCall("c");
    open("c", DetailTab::transcript);
    EXPECT_EQ(detail->findQuery(), "");
    detail->setSearchMatch(CallSearchMatch{QString("…the budget…"), "budget", true});
    EXPECT_EQ(detail->findQuery(), "budget");
    detail->setSearchMatch(CallSearchMatch{QString("…the budget…"), "budget", false});
    EXPECT_EQ(detail->findQuery(), "") << "a hit in the notes too stays on the summary's side";

    ASSERT_TRUE(detail->transcriptShowing());
    detail->detailActions().showActionItems();
    EXPECT_EQ(detail->tab(), DetailTab::summary);
    EXPECT_EQ(writtenTabs.last(), DetailTab::summary);
    EXPECT_TRUE(detail->actionItemsRequested());
}

TEST_F(CallDetailControllerTest, ACallBeingProcessedShowsItsStepsAndCannotBeProcessedAgain) {
    writeDetailCall("c", "recorded", {}, nullptr, nullptr, true);
    open("c");
    ASSERT_TRUE(detail->canProcessAgain());
    detail->processAgain();
    ASSERT_TRUE(model->locallyQueued().contains("c"));
    EXPECT_TRUE(detail->activity().is<CallActivity::Processing>());
    EXPECT_FALSE(detail->canProcessAgain());
    EXPECT_FALSE(detail->detailState().canProcessAgain);
    ASSERT_TRUE(detail->pending());
    EXPECT_EQ(detail->pending()->kind, CallDetailController::Pending::Kind::processing);
    detail->chooseTab(DetailTab::transcript);
    EXPECT_EQ(detail->pending()->kind, CallDetailController::Pending::Kind::processing)
        << "wherever the pending message would be";
}

} // namespace
