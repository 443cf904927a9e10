// The call detail offscreen over fixture call folders: what shows in each state, the toolbar's
// controls, the menu's enabled items and the accessibility tree; a picture of each state.
#include "CallDetailFixtures.h"
#include "FakeCorvane.h"
#include "UI/ManualMotion.h"
#include "ViewTestSupport.h"

#include "Support/App/TipStore.h"
#include "Support/Setup/SetupService.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/EmptyState.h"
#include "UI/Design/ScaledSystemButton.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Design/TransientNotice.h"
#include "UI/Detail/ActionItemsSection.h"
#include "UI/Detail/CallDetailView.h"
#include "UI/Detail/PlaybackClock.h"
#include "UI/Detail/SummaryView.h"
#include "UI/Detail/TranscriptDocument.h"
#include "UI/Detail/TranscriptTextView.h"
#include "UI/Panels/MotionEffect.h"
#include "UI/ViewModels/Design/HealthLineModel.h"
#include "UI/ViewModels/Shell/FocusedCommandTargets.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace corvane;
using namespace corvane::test;

namespace {

// The window's toolbar above the detail, as the Calls window puts them.
class DetailFrame : public QWidget {
public:
    DetailFrame(std::unique_ptr<CallDetailController> controller, ManualClock& clock, QSize size,
                const AppPreferences& preferences, TipStore* tips = nullptr)
        : notices(clock, nullptr) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        toolbar = new QToolBar(this);
        layout->addWidget(toolbar);
        noticeHost = new TransientNoticeHost(this, notices);
        CallDetailView::Services services;
        services.clock = &clock;
        services.timers = &clock;
        services.toolbar = toolbar;
        services.tips = tips;
        services.noticeHost = noticeHost;
        detail = new CallDetailView(std::move(controller), services, this);
        layout->addWidget(detail, 1);
        textScaleRoot(this, preferences);
        resize(size);
    }
    TransientNoticeController notices;
    TransientNoticeHost* noticeHost;
    QToolBar* toolbar;
    CallDetailView* detail;
};

class CallDetailViewTest : public CallDetailHarness {
protected:
    void SetUp() override {
        CallDetailHarness::SetUp();
        Design::overrideFontRatio(1.0);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override {
        frame.reset();
        CallDetailHarness::TearDown();
        Design::overrideFontRatio(std::nullopt);
        QLocale::setDefault(QLocale::c());
    }
    DetailFrame& show(const QString& id, DetailTab tab = DetailTab::summary, QSize size = {960, 640},
                      TipStore* tips = nullptr) {
        frame.reset();
        open(id, tab);
        frame = std::make_unique<ViewHarness<DetailFrame>>(std::move(detail), clock, size, preferences, tips);
        ViewHarness<DetailFrame>::settle();
        return frame->view();
    }
    QStringList names() { return shownAccessibleNames(frame->view()); }
    template <class T> T* named(const QString& objectName) { return frame->view().findChild<T*>(objectName); }
    QStringList menuItems() {
        QStringList items;
        for (QAction* action : frame->view().detail->callActions()->actions())
            if (!action->isSeparator())
                items << action->text() + (action->isEnabled() ? "" : " (off)");
        return items;
    }
    void snapshot(const QString& name) { EXPECT_FALSE(frame->snapshot("call-detail-" + name).isEmpty()); }

    std::unique_ptr<ViewHarness<DetailFrame>> frame;
};

TEST_F(CallDetailViewTest, ADoneCallShowsItsSummaryOrTranscriptWithThePlaybackControls) {
    writeDetailCall("c", "done", {}, twoTurns, summaryWithItems, true);
    TipStore tips(home() + "/tips");
    DetailFrame& f = show("c", DetailTab::summary, {960, 640}, &tips);
    const QStringList shown = names();
    for (const char* name : {"View", "Summary", "Transcript", "Play", "Playback position", "Elapsed time",
                             "Call actions", "Budget review", "Action Items"})
        EXPECT_TRUE(shown.contains(name)) << name << "\n" << frame->describe().toStdString();
    EXPECT_FALSE(shown.contains("Follow Playback")) << "the hidden transcript pane is not read";
    EXPECT_FALSE(f.detail->accessoryBar()->isVisible());
    EXPECT_TRUE(f.detail->summaryPane()->isVisible());
    EXPECT_EQ(named<QSlider>("scrubber")->width(), 200);
    EXPECT_EQ(menuItems(),
              (QStringList{"Copy Summary", "Copy Transcript", "Copy as Checklist", "Export Summary…",
                           "Show in File Manager", "Process Again", "Move to Trash"}));
    snapshot("done-summary");

    named<QToolButton>("play")->click();
    EXPECT_TRUE(names().contains("Pause"));
    EXPECT_TRUE(player->isPlaying());
    named<QToolButton>("play")->click();
    named<QToolButton>("clock")->click();
    EXPECT_TRUE(names().contains("Remaining time"));
    EXPECT_EQ(named<QToolButton>("clock")->text(), QString(QChar(0x2212)) + "00:20");

    f.detail->controller().chooseTab(DetailTab::transcript);
    ViewHarness<DetailFrame>::settle();
    EXPECT_TRUE(f.detail->transcriptPane()->isVisible());
    EXPECT_FALSE(f.detail->summaryPane()->isVisible());
    EXPECT_FALSE(names().contains("We went over the budget.")) << "the hidden summary pane is not read";
    const QLabel* provenance = named<QLabel>("provenance");
    ASSERT_TRUE(provenance);
    EXPECT_TRUE(provenance->text().startsWith("Transcribed on this computer with Whisper ggml-large"));
    EXPECT_TRUE(names().contains("Click any line to hear it.")) << frame->describe().toStdString();
    snapshot("done-transcript");

    setAppearance(Appearance::dark);
    ViewHarness<DetailFrame>::settle();
    snapshot("done-transcript-dark");
}

TEST_F(CallDetailViewTest, HostileTitlesAndSourceNamesShowAsTheyStandAndKeepThePaneNarrow) {
    // A summary service's title and a link's source name, as hostile as they come, and long.
    const QStringList texts = hostileTexts() << QString(10'000, QLatin1Char('x'));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        SCOPED_TRACE(text.left(40).toStdString());
        const QString id = QStringLiteral("hostile-%1").arg(i);
        const QString folder = home() + "/calls/" + id;
        const QJsonObject meta{{"id", id},
                               {"source", QJsonObject{{"name", text}}},
                               {"startedAt", "2026-03-14T09:00:00Z"},
                               {"durationSeconds", 1800},
                               {"status", "done"},
                               {"tracks", QJsonObject{}}};
        ASSERT_TRUE(writeFile(folder + "/meta.json", QJsonDocument(meta).toJson()));
        const QJsonObject summary{{"title", text},
                                  {"overview", text},
                                  {"participants", QJsonArray{}},
                                  {"notes", QJsonArray{}},
                                  {"decisions", QJsonArray{text}},
                                  {"actionItems", QJsonArray{}},
                                  {"openQuestions", QJsonArray{}}};
        ASSERT_TRUE(writeFile(folder + "/summary.json", QJsonDocument(summary).toJson()));
        ASSERT_TRUE(writeFile(folder + "/summary.md", "# x\n"));
        DetailFrame& f = show(id, DetailTab::summary, {1366, 768});
        EXPECT_EQ(markupLabels(f), QStringList());
        EXPECT_LT(f.minimumSizeHint().width(), 1366) << "no title widens the pane";
        EXPECT_LE(f.detail->width(), 1366);
        const QStringList shown = names();
        EXPECT_TRUE(shown.contains(text)) << "the title, the overview and the decision read literally";
        const auto* subtitle = f.detail->subtitle();
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(const_cast<QLabel*>(subtitle))
                        ->text(QAccessible::Name)
                        .contains(text))
            << "the subtitle names the source literally";
        EXPECT_TRUE(subtitle->text().contains(QStringLiteral("30 min")))
            << "a long source leaves the length in view";
    }
}

TEST_F(CallDetailViewTest, PendingAndFailureStatesShowTheirTextsAndButtons) {
    writeDetailCall("processing", "transcribing");
    writeDetailCall("quiet", "done", {}, noSegments, nullptr, false);
    writeDetailCall("quietAudio", "done", {}, noSegments, nullptr, true);
    writeDetailCall("off", "done");
    writeDetailCall("failedTool", "failed", R"(,"error":"ffmpeg: command not found")");
    writeDetailCall("failedClaude", "failed", R"(,"error":"claude reported an error: rate limited")");
    writeDetailCall("waiting", "recorded", R"(,"waitingFor":"model")");
    struct Case {
        QString id;
        QString backend;
        QStringList expected;
        QStringList absent;
    };
    const Case cases[] = {
        {"processing", "claude-cli", {}, {"Play", "No summary"}},
        {"quiet", "claude-cli", {"No speech was transcribed", "Move to Trash"}, {"Play Audio", "Play"}},
        {"quietAudio",
         "claude-cli",
         {"No speech was transcribed", "Play Audio", "Move to Trash", "Play"},
         {}},
        {"off",
         "none",
         {"No summary", "Summaries are off in Settings.", "Open Settings…"},
         {"Process Again", "Play"}},
        {"failedTool", "claude-cli", {}, {"No summary"}},
        {"failedClaude", "claude-cli", {}, {}},
        {"waiting", "claude-cli", {}, {}},
    };
    for (const Case& c : cases) {
        config.reading.summaryBackend = c.backend;
        frame.reset();
        model.reset();
        show(c.id);
        SCOPED_TRACE(c.id.toStdString());
        const QStringList shown = names();
        for (const QString& name : c.expected)
            EXPECT_TRUE(shown.contains(name)) << name.toStdString() << "\n"
                                              << frame->describe().toStdString();
        for (const QString& name : c.absent)
            EXPECT_FALSE(shown.contains(name)) << name.toStdString();
        if (c.id == "quietAudio") {
            // Play Audio prominent, then Move to Trash: destructive, bordered.
            auto* pending = frame->view().findChild<EmptyState*>("pending");
            ASSERT_NE(pending, nullptr);
            ASSERT_EQ(pending->buttons().size(), 2);
            EXPECT_EQ(pending->buttons()[0]->text(), "Play Audio");
            EXPECT_EQ(pending->buttons()[0]->kind(), ScaledSystemButton::Kind::prominent);
            EXPECT_FALSE(pending->buttons()[0]->isDestructive());
            EXPECT_EQ(pending->buttons()[1]->kind(), ScaledSystemButton::Kind::bordered);
            EXPECT_TRUE(pending->buttons()[1]->isDestructive());
        }
        const std::optional<Failure> block = frame->view().detail->controller().stateBlock();
        if (block) {
            EXPECT_TRUE(shown.contains(block->title)) << block->title.toStdString();
        }
        snapshot(c.id);
    }
    EXPECT_EQ(menuItems().filter("Process Again").value(0), "Process Again");
}

TEST_F(CallDetailViewTest, ACallWaitingForTheModelShowsTheDownloadsFraction) {
    // The tool's double reports 30 % of the model and keeps downloading.
    qputenv("FAKE_SCENARIO",
            R"({"setup":{"lines":["{\"event\":\"download\",\"file\":\"ggml-base.bin\",)"
            R"(\"received\":300,\"total\":1000}"],"hang":true},)"
            R"("doctor":{"lines":["{\"event\":\"check\",\"name\":\"ggml-base.bin\",\"ok\":false,)"
            R"(\"downloadable\":true}"]}})");
    setup = std::make_unique<SetupService>(clock);
    setup->setFreeBytes([] { return std::optional<qint64>(); });
    setup->download();
    ASSERT_TRUE(processEventsUntil([&] { return setup->progress().received == 300; }, 20000));
    writeDetailCall("waiting", "recorded", R"(,"waitingFor":"model")");
    show("waiting");

    const QStringList shown = names();
    for (const char* name :
         {"Waiting for the transcription model", "Downloading the transcription model…", "Pause", "Show Log"})
        EXPECT_TRUE(shown.contains(name)) << name << "\n" << frame->describe().toStdString();
    EXPECT_FALSE(shown.contains("Download Model")) << "the download already runs";
    const auto bars = frame->view().findChildren<QProgressBar*>();
    ASSERT_EQ(bars.size(), 1);
    EXPECT_TRUE(bars[0]->isVisible());
    EXPECT_EQ(bars[0]->accessibleName(), "Waiting for the transcription model");
    EXPECT_DOUBLE_EQ(
        double(bars[0]->value() - bars[0]->minimum()) / (bars[0]->maximum() - bars[0]->minimum()), 0.3);
    snapshot("waiting-downloading");

    // Ends the download run, so that no tool outlives the test.
    setup->pause();
    EXPECT_TRUE(processEventsUntil([&] { return !setup->downloading(); }, 20000));
    frame.reset();
    detail.reset();
    setup.reset();
}

TEST_F(CallDetailViewTest, ADownloadsLinesMoveItsBarWithoutRemakingThePauseButton) {
    // Forty lines of progress, one every 50 ms, then the run waits.
    qputenv("FAKE_SCENARIO", FakeCorvane::slowDownload(40, 0.05));
    setup = std::make_unique<SetupService>(clock);
    setup->setFreeBytes([] { return std::optional<qint64>(); });
    int changes = 0;
    QObject::connect(setup.get(), &SetupService::changed, [&] { ++changes; });
    setup->download();
    ASSERT_TRUE(processEventsUntil([&] { return setup->progress().received > 0; }, 20000));
    writeDetailCall("waiting", "recorded", R"(,"waitingFor":"model")");
    show("waiting");
    const auto pauseButton = [&]() -> QAbstractButton* {
        for (auto* button : frame->view().findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text() == "Pause")
                return button;
        return nullptr;
    };
    const QPointer<QAbstractButton> pause = pauseButton();
    ASSERT_TRUE(pause) << frame->describe().toStdString();
    const QPointer<QProgressBar> bar = frame->view().findChild<QProgressBar*>();
    ASSERT_TRUE(bar);
    const int value = bar->value();

    const int seen = changes;
    ASSERT_TRUE(processEventsUntil([&] { return changes >= seen + 10; }, 20000));
    ASSERT_TRUE(pause) << "the button outlives ten lines";
    EXPECT_EQ(pauseButton(), pause.data());
    ASSERT_TRUE(bar);
    EXPECT_GT(bar->value(), value) << "the bar moves in place";

    // A press, a progress line, the release: one click, which pauses the download.
    const int pressedAt = changes;
    ASSERT_TRUE(clickAcross(
        pause, [&] { ASSERT_TRUE(processEventsUntil([&] { return changes > pressedAt; }, 20000)); }));
    EXPECT_TRUE(processEventsUntil([&] { return !setup->downloading(); }, 20000)) << "the click paused it";

    frame.reset();
    detail.reset();
    setup.reset();
}

TEST_F(CallDetailViewTest, TheViewSwitchFollowsItsSegmentsToggleAndWritesOnlyTheUsersChoice) {
    writeDetailCall("c", "done", {}, twoTurns, summaryWithItems, true);
    DetailFrame& f = show("c");
    QToolButton* transcript = nullptr;
    QToolButton* summary = nullptr;
    for (auto* button : f.findChildren<QToolButton*>()) {
        if (button->text() == "Transcript")
            transcript = button;
        if (button->text() == "Summary")
            summary = button;
    }
    ASSERT_TRUE(transcript && summary);
    ASSERT_TRUE(summary->isChecked());
    writtenTabs.clear();
    // A screen reader's action on a checkable segment toggles it; no click follows.
    transcript->toggle();
    ViewHarness<DetailFrame>::settle();
    EXPECT_EQ(f.detail->controller().tab(), DetailTab::transcript);
    EXPECT_TRUE(f.detail->transcriptPane()->isVisible());
    EXPECT_EQ(writtenTabs, QList<DetailTab>{DetailTab::transcript});
    summary->click();
    ViewHarness<DetailFrame>::settle();
    EXPECT_EQ(f.detail->controller().tab(), DetailTab::summary);
    EXPECT_EQ(writtenTabs, (QList<DetailTab>{DetailTab::transcript, DetailTab::summary}));
    // A tab the detail chose itself moves the switch without writing a choice.
    f.detail->controller().setTab(DetailTab::transcript);
    ViewHarness<DetailFrame>::settle();
    EXPECT_TRUE(transcript->isChecked());
    EXPECT_EQ(writtenTabs.size(), 2);
}

TEST_F(CallDetailViewTest, ANarrowPaneGetsTheAccessoryBarAndLargeTextStillFits) {
    writeDetailCall("c", "done", {}, twoTurns, summaryWithItems, true);
    DetailFrame& f = show("c", DetailTab::summary, {700, 560});
    EXPECT_TRUE(f.detail->accessoryBar()->isVisible());
    EXPECT_EQ(f.detail->accessoryBar()->height(), 32);
    EXPECT_FALSE(named<QSlider>("scrubber")->isVisible()) << "the toolbar's scrubber moves to the bar";
    // The window's notice sits 12 above the bar, not over its scrubber.
    EXPECT_EQ(f.noticeHost->bottomAccessoryHeight(), 32);
    f.notices.show(TransientNoticeMessage{QUuid::createUuid(), "Copied", {}, {}});
    ViewHarness<DetailFrame>::settle();
    ASSERT_NE(f.noticeHost->notice(), nullptr);
    const QSize notice = f.noticeHost->notice()->sizeHint();
    EXPECT_EQ(f.noticeHost->noticeGeometry(notice).bottom() + 1, f.height() - 32 - 12);
    snapshot("narrow");
    f.resize(960, 560);
    ViewHarness<DetailFrame>::settle();
    EXPECT_FALSE(f.detail->accessoryBar()->isVisible());
    EXPECT_EQ(f.noticeHost->bottomAccessoryHeight(), 0) << "wide: no bar, the notice 12 above the edge";

    auto* standardSection = frame->view().findChild<ActionItemsSection*>();
    ASSERT_TRUE(standardSection);
    const qreal standardTask =
        standardSection->checkboxes().front()->parentWidget()->findChild<QLabel*>()->font().pointSizeF();

    frame.reset();
    preferences.setTextScale(1.5);
    show("c", DetailTab::summary, {960, 640});
    // The checklist is built apart from the window and put under it later; its texts still grow.
    auto* section = frame->view().findChild<ActionItemsSection*>();
    ASSERT_TRUE(section);
    EXPECT_GT(section->checkboxes().front()->parentWidget()->findChild<QLabel*>()->font().pointSizeF(),
              standardTask * 1.2);
    snapshot("large-text");
}

// The transcript's find bar follows the window's counters (the values the detail starts with act
// nothing), and a speaker jump is said through the announcer.
TEST_F(CallDetailViewTest, FindFollowsTheWindowsCountersAndASpeakerJumpIsSaid) {
    writeDetailCall("c", "done", {}, twoTurns, summaryWithItems, true);
    open("c", DetailTab::transcript);
    detail->setFindCounters(4, 2);
    frame =
        std::make_unique<ViewHarness<DetailFrame>>(std::move(detail), clock, QSize{960, 640}, preferences);
    ViewHarness<DetailFrame>::settle();
    CallDetailView& view = *frame->view().detail;
    auto* transcript = view.findChild<TranscriptTextView*>();
    ASSERT_NE(transcript, nullptr);
    EXPECT_FALSE(transcript->isFindBarOpen());
    view.controller().setFindCounters(5, 2);
    ViewHarness<DetailFrame>::settle();
    EXPECT_TRUE(transcript->isFindBarOpen()) << "one more find request";
    view.controller().setFindCounters(5, 3);
    ViewHarness<DetailFrame>::settle();
    EXPECT_FALSE(transcript->isFindBarOpen()) << "one more dismissal";

    const int before = int(surfaces.announcements.size());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
    QApplication::sendEvent(transcript->document(), &down);
    ASSERT_EQ(int(surfaces.announcements.size()), before + 1);
    EXPECT_FALSE(surfaces.announcements.last().text.isEmpty());
    EXPECT_EQ(surfaces.announcements.last().priority, Announcement::Priority::high);
}

// The transcript's text is made where it is first needed, never for the Summary tab alone: each way
// in from the Summary tab makes it, and the QA drill's hover, given on the Summary tab, waits for it.
TEST_F(CallDetailViewTest, TheTranscriptIsMadeWhereItIsFirstNeeded) {
    writeDetailCall("c", "done", {}, twoTurns, summaryWithItems, true);
    struct Case {
        const char* way;
        std::function<void(CallDetailView&)> in;
    } cases[] = {
        {"the Transcript tab", [](CallDetailView& d) { d.controller().chooseTab(DetailTab::transcript); }},
        {"find in the transcript", [](CallDetailView& d) { d.controller().findInTranscript(); }},
        {"a screen reader reading it",
         [](CallDetailView& d) {
             QAccessible::queryAccessibleInterface(d.findChild<TranscriptDocument*>())
                 ->text(QAccessible::Value);
         }},
    };
    for (const auto& c : cases) {
        DetailFrame& f = show("c", DetailTab::summary);
        auto* document = f.findChild<TranscriptDocument*>();
        ASSERT_TRUE(document) << c.way;
        f.detail->controller().drive(TranscriptDrill{std::nullopt, false, 1, false});
        ViewHarness<DetailFrame>::settle();
        EXPECT_FALSE(document->isBuilt()) << c.way << ": the Summary tab makes no transcript";
        EXPECT_TRUE(document->toPlainText().isEmpty()) << c.way;
        c.in(*f.detail);
        ViewHarness<DetailFrame>::settle();
        EXPECT_TRUE(document->isBuilt()) << c.way;
        EXPECT_TRUE(document->toPlainText().contains("Dana\tMorning!")) << c.way;
        EXPECT_EQ(document->controller().hovered(), 1) << c.way;
    }

    // A search hit only in the transcript: the call opens on its Transcript tab, finding the hit.
    open("c", DetailTab::transcript);
    detail->setSearchMatch(CallSearchMatch{"Morning!", "Morning", true});
    frame =
        std::make_unique<ViewHarness<DetailFrame>>(std::move(detail), clock, QSize{960, 640}, preferences);
    auto* transcript = frame->view().findChild<TranscriptTextView*>();
    ASSERT_TRUE(transcript);
    ASSERT_TRUE(processEventsUntil([&] { return transcript->isFindBarOpen(); }));
    EXPECT_EQ(transcript->document()->textCursor().selectedText(), "Morning");
}

TEST_F(CallDetailViewTest, ARecordingShowsTheRecordingColumnWithoutThePicker) {
    // The tracks being written open as audio, but there is nothing to play yet.
    writeDetailCall("rec", "recording", {}, nullptr, nullptr, true);
    DetailFrame& f = show("rec");
    EXPECT_TRUE(f.detail->recordingColumn()->isVisible());
    EXPECT_FALSE(f.detail->summaryPane()->isVisible());
    const QStringList shown = names();
    EXPECT_FALSE(shown.contains("View"));
    for (const char* playback : {"Play", "Playback position", "Elapsed time"})
        EXPECT_FALSE(shown.contains(playback)) << playback << " while recording";
    EXPECT_FALSE(f.detail->controller().detailState().hasAudio) << "no Play/Pause in the menu either";
    EXPECT_TRUE(shown.contains("Call actions"));
    EXPECT_TRUE(menuItems().contains("Process Again (off)"));
    snapshot("recording-stale");
}

} // namespace

TEST_F(CallDetailViewTest, ALiveRecordingShowsItsClockMetersAndStop) {
    startValidated(false);
    model->startRecording(std::nullopt, "Zoom", "the menu");
    waitForLiveRecording();
    const QString id = *model->recording()->callID;
    DetailFrame& f = show(id);
    EXPECT_EQ(f.detail->controller().recordingContent(), CallDetailController::RecordingContent::live);
    const QStringList shown = names();
    for (const char* name : {"Recording Zoom", "Stop", "Copy Notice for the Thread",
                             "Notes will be written when the call ends."})
        EXPECT_TRUE(shown.contains(name)) << name << "\n" << frame->describe().toStdString();
    EXPECT_FALSE(shown.contains("View")) << "no picker while recording";
    EXPECT_FALSE(shown.contains("Recorded by another copy of Corvane"));
    snapshot("recording-live");

    QAbstractButton* stop = nullptr;
    for (auto* button : f.findChildren<QAbstractButton*>())
        if (button->text() == "Stop")
            stop = button;
    ASSERT_TRUE(stop);
    stop->click();
    EXPECT_TRUE(processEventsUntil([&] { return !model->recording(); })) << "the recording stops";
    waitForSavedOrIdle();
    drain();
}

TEST_F(CallDetailViewTest, TheLiveHealthLineFollowsANewProblemOfTheSameKind) {
    qputenv("CORVANE_TEST_MICROPHONE_STATUS", "denied");
    startValidated(false);
    audio.fail(SimAudioCall::startInput, 7, 1);
    model->startRecording(std::nullopt, "Zoom", "the menu");
    waitForLiveRecording();
    ASSERT_TRUE(processEventsUntil([&] {
        const auto& row = model->pillRow();
        return row && row->kind == PillRow::Kind::attention &&
               row->attention.kind() == LaneState::Attention::Kind::microphoneDenied;
    }));
    show(*model->recording()->callID);
    const QString denied = HealthLineModel::longMessage(*model->pillRow());
    EXPECT_TRUE(names().contains("Fix…")) << frame->describe().toStdString();
    EXPECT_TRUE(frame->describe().contains(denied)) << frame->describe().toStdString();

    // Access comes back, but the microphone's track never started: another problem of the lane.
    qputenv("CORVANE_TEST_MICROPHONE_STATUS", "granted");
    ASSERT_TRUE(processEventsUntil([&] {
        tick(0.5);
        const auto& row = model->pillRow();
        return row && row->kind == PillRow::Kind::attention &&
               row->attention.kind() != LaneState::Attention::Kind::microphoneDenied;
    })) << "the recording's health did not move on: "
        << (model->pillRow() ? HealthLineModel::longMessage(*model->pillRow()).toStdString() : "no row");
    ViewHarness<DetailFrame>::settle();
    const QString now = HealthLineModel::longMessage(*model->pillRow());
    ASSERT_NE(now, denied);
    EXPECT_TRUE(frame->describe().contains(now)) << frame->describe().toStdString();
    EXPECT_FALSE(frame->describe().contains(denied));
    EXPECT_TRUE(names().contains("Check Setup…")) << "the fix follows the problem";

    model->stopRecording("stop");
    waitForSavedOrIdle();
    drain();
    qunsetenv("CORVANE_TEST_MICROPHONE_STATUS");
}

TEST_F(CallDetailViewTest, ARecordingByAnotherCopyShowsItsClockAndNoStop) {
    // Another live process holds the recording's lock, as a second copy of the application would.
    QProcess other;
    other.start("sleep", {"60"});
    ASSERT_TRUE(other.waitForStarted());
    QProcess whoami;
    whoami.start(CORVANE_TOOLS_DIR "/corvane-devtool", {"whoami-lock", QString::number(other.processId())});
    ASSERT_TRUE(whoami.waitForFinished(10'000));
    const QByteArray lock = whoami.readAllStandardOutput().trimmed();
    ASSERT_FALSE(lock.isEmpty());
    writeDetailCall("elsewhere", "recording");
    ASSERT_TRUE(writeFile(home() + "/calls/elsewhere/.recording.lock", lock));
    DetailFrame& f = show("elsewhere");
    EXPECT_EQ(f.detail->controller().recordingContent(),
              CallDetailController::RecordingContent::observedByAnotherCopy);
    const QStringList shown = names();
    EXPECT_TRUE(shown.contains("Recording Slack"));
    EXPECT_TRUE(shown.contains("Recorded by another copy of Corvane"));
    EXPECT_FALSE(shown.contains("Stop"));
    EXPECT_FALSE(shown.contains("Copy Notice for the Thread"));
    EXPECT_TRUE(f.findChild<QWidget*>("live-clock"));
    snapshot("recording-elsewhere");
    other.kill();
    other.waitForFinished();
}

TEST_F(CallDetailViewTest, PlayTurnsIntoPauseThroughTheRealPlayer) {
    engine = std::make_unique<SimAudioEngine>();
    writeDetailCall("c", "done", {}, twoTurns, summaryWithItems, true);
    engine->addFile(home() + "/calls/c/audio.wav", 20);
    show("c");
    ASSERT_TRUE(names().contains("Play")) << frame->describe().toStdString();
    // As a screen reader presses it: its first action.
    QAccessibleInterface* play = QAccessible::queryAccessibleInterface(named<QToolButton>("play"));
    ASSERT_TRUE(play && play->actionInterface());
    const QStringList actions = play->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty());
    play->actionInterface()->doAction(actions.first());
    ASSERT_TRUE(processEventsUntil([&] { return engine->isPlaying(); })) << actions.join(",").toStdString();
    EXPECT_TRUE(names().contains("Pause"));
    EXPECT_FALSE(names().contains("Play"));
    named<QToolButton>("play")->click();
    EXPECT_TRUE(names().contains("Play"));
}

TEST_F(CallDetailViewTest, TheMenuKeepsTheNewDetailsActionsWhenTheOldDetailGoesLater) {
    writeDetailCall("a", "done", {}, twoTurns, summaryWithItems, true);
    writeDetailCall("b", "done");
    FocusedCommandTargets targets;
    targets.setCallsWindowFocused(true);
    CallDetailView::Services services;
    services.clock = &clock;
    services.timers = &clock;
    services.targets = &targets;
    open("a");
    auto first = std::make_unique<CallDetailView>(std::move(detail), services);
    ASSERT_TRUE(targets.detail());
    EXPECT_TRUE(targets.detail()->state.hasSummary);
    open("b");
    auto second = std::make_unique<CallDetailView>(std::move(detail), services);
    first.reset();
    ASSERT_TRUE(targets.detail()) << "the old detail went after the new one published";
    EXPECT_FALSE(targets.detail()->state.hasSummary);
    second.reset();
    EXPECT_FALSE(targets.detail());
}

TEST_F(CallDetailViewTest, TheChecklistSavesEachTickAndFollowsTheMenusMarkAll) {
    writeDetailCall("c", "done", {}, twoTurns, summaryWithItems, true);
    DetailFrame& f = show("c");
    auto* section = frame->view().findChild<ActionItemsSection*>();
    ASSERT_TRUE(section);
    ASSERT_EQ(section->checkboxes().size(), 2);

    section->checkboxes().front()->click();
    ViewHarness<DetailFrame>::settle();
    EXPECT_EQ(section, frame->view().findChild<ActionItemsSection*>()) << "a tick does not rebuild the pane";
    const auto saved = model->store().readActions("c");
    ASSERT_TRUE(saved);
    const auto ticked = saved->completedKeys(f.detail->controller().record().summary->actionItems);
    EXPECT_EQ(ticked.size(), 1);
    EXPECT_EQ(f.detail->controller().actions(), *saved) << "the menu's state is the checklist's";

    f.detail->controller().markAll(true);
    ViewHarness<DetailFrame>::settle();
    for (QCheckBox* box : section->checkboxes())
        EXPECT_TRUE(box->isChecked());
}

// A summary that arrives while the detail is open, on a manual clock: the pending message fades
// where it stands; 0.1 s later each section rises 8 into place while it fades in, section k
// min(k, 5) × 0.04 s after the first, with Motion::arrive. Under reduced motion every section is in
// place from the start and all fade in together. Once all has arrived nothing of the motion layer
// runs.
TEST_F(CallDetailViewTest, AnArrivingSummaryRisesSectionBySectionOverTheFadingPendingMessage) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        ManualMotion motion(&clock);
        motion.desktop.setReducesMotion(reduce);
        const QString id = reduce ? "reduced" : "full";
        // A done call without notes shows its pending message ("No summary") until they come.
        writeDetailCall(id, "done", {}, twoTurns, nullptr, true);
        config.reading.summaryBackend = "none";
        frame.reset();
        model.reset();
        show(id);
        ASSERT_NE(named<QWidget>("pending-message"), nullptr) << frame->describe().toStdString();
        ASSERT_TRUE(writeFile(home() + "/calls/" + id + "/summary.json", summaryWithItems));
        reload();
        QPointer<QWidget> pending = named<QWidget>("pending-message");
        auto* summary = named<SummaryView>("summary");
        ASSERT_NE(summary, nullptr);
        ASSERT_TRUE(pending) << "the pending message stays while it fades";
        const auto parts = summary->arrivingParts();
        ASSERT_EQ(parts.size(), 5) << "overview, participants, decisions, action items, provenance";
        for (const auto& [part, position] : parts)
            EXPECT_EQ(MotionEffect::of(part)->combined(), (TransitionLook{0, QPointF(0, reduce ? 0 : 8), 1}))
                << position;
        motion.clock.advance(0.05);
        EXPECT_LT(MotionEffect::of(pending)->combined().opacity, 1) << "the pending message fades";

        // Step past the switch at 0.1 s and note when each section starts to show.
        const double switchedAt = 0.1;
        double now = 0.05;
        std::vector<double> firstShown(parts.size(), -1);
        std::vector<double> settled(parts.size(), -1);
        const double step = 1.0 / 240;
        while (now < 2 && std::count(settled.begin(), settled.end(), -1) > 0) {
            motion.clock.advance(step);
            now += step;
            for (qsizetype i = 0; i < parts.size(); ++i) {
                const TransitionLook look = MotionEffect::of(parts[i].first)->combined();
                if (firstShown[size_t(i)] < 0 && look.opacity > 0) {
                    firstShown[size_t(i)] = now;
                    if (!reduce) {
                        EXPECT_GT(look.offset.y(), 0) << "still below its place as it starts";
                        EXPECT_LE(look.offset.y(), 8);
                    }
                }
                if (settled[size_t(i)] < 0 && look == TransitionLook{})
                    settled[size_t(i)] = now;
            }
        }
        const Motion animation = reduce ? Motion::reduced : Motion::arrive;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const int position = parts[i].second;
            SCOPED_TRACE(position);
            const double delay = reduce ? 0 : std::min(position, 5) * 0.04;
            const double start = switchedAt + delay;
            EXPECT_GT(firstShown[size_t(i)], start - 1e-9);
            // Within the frame after (the frames fall on their own sixtieths of a second).
            EXPECT_LE(firstShown[size_t(i)], start + TransitionPlayer::frameInterval + step + 1e-6);
            EXPECT_NEAR(settled[size_t(i)], start + animation.duration(),
                        2 * TransitionPlayer::frameInterval + step);
        }
        EXPECT_FALSE(pending) << "gone once the summary is in";
        EXPECT_EQ(motion.player.running(), 0);
        EXPECT_FALSE(motion.player.isTicking()) << "nothing of the motion layer runs once the summary is in";
        frame.reset();
    }
}

// Between playback ticks the scrubber's knob glides to the new position with Motion::track; a
// seek lands at once, and so does every tick under reduced motion.
TEST_F(CallDetailViewTest, TheScrubbersKnobGlidesBetweenTicksAndJumpsOnASeek) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        ManualMotion motion(&clock);
        motion.desktop.setReducesMotion(reduce);
        writeDetailCall("c", "done", {}, twoTurns, summaryWithItems, true);
        show("c", DetailTab::summary, {1200, 640});
        auto* slider = named<QSlider>("scrubber");
        ASSERT_NE(slider, nullptr);
        ASSERT_NE(player, nullptr);
        player->moveTo(1.0);
        const int at = slider->value();
        player->moveTo(1.2); // a tick of 0.2 s
        if (reduce) {
            EXPECT_GT(slider->value(), at) << "at once";
            EXPECT_EQ(motion.player.running(), 0);
        } else {
            EXPECT_EQ(slider->value(), at) << "it glides from where it was";
            motion.clock.advance(Motion::track.duration() / 2);
            EXPECT_GT(slider->value(), at);
            motion.clock.advance(Motion::track.duration());
        }
        const int glidedTo = slider->value();
        EXPECT_GT(glidedTo, at);
        player->moveTo(15); // a seek
        EXPECT_GT(slider->value(), glidedTo * 10) << "lands at once";
        EXPECT_EQ(motion.player.running(slider), 0) << "the clock's digits may roll, the knob does not";
        frame.reset();
    }
}

// Play turning into pause: the new symbol rises into place while the old one fades where it stood
// (off-up, Motion::state); the button's own background stays. Each tick rolls the changed digits of
// the clock, which keeps its width. Under reduced motion, turned on while the detail is open, a
// cross-fade, and the digits change at once.
TEST_F(CallDetailViewTest, ThePlaySymbolRisesIntoPlaceAndTheClocksDigitsRoll) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        ManualMotion motion(&clock);
        writeDetailCall("c", "done", {}, twoTurns, summaryWithItems, true);
        show("c", DetailTab::summary, {1200, 640});
        // Read live: the desktop's change reaches the detail that is already open.
        motion.desktop.setReducesMotion(reduce);
        auto* play = named<QToolButton>("play");
        auto* symbol = play->findChild<SymbolImage*>();
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->symbol().name, "play.fill");
        play->click();
        EXPECT_EQ(symbol->symbol().name, "pause.fill");
        const TransitionLook start = MotionEffect::of(symbol)->look(MotionEffect::Layer::replacement);
        EXPECT_EQ(start.opacity, 0);
        if (reduce) {
            EXPECT_EQ(start, (TransitionLook{0, {}, 1})) << "a cross-fade in place";
        } else {
            EXPECT_GT(start.offset.y(), 0) << "from below";
            EXPECT_EQ(start.scale, 0.8);
        }
        EXPECT_EQ(motion.player.running(play), 0) << "only the symbol moves";
        motion.clock.advance(Motion::state.duration() / 2);
        const TransitionLook midway = MotionEffect::of(symbol)->look(MotionEffect::Layer::replacement);
        EXPECT_GT(midway.opacity, 0);
        EXPECT_LE(midway.offset.y(), start.offset.y());
        const double took = motion.settle();
        EXPECT_LE(took, Motion::state.duration() + 2 * TransitionPlayer::frameInterval);
        EXPECT_EQ(MotionEffect::of(symbol)->combined(), TransitionLook{});

        auto* clockButton = named<PlaybackClock>("clock");
        ASSERT_NE(clockButton, nullptr);
        player->moveTo(1.0);
        motion.settle();
        const int width = clockButton->sizeHint().width();
        player->moveTo(8.0);
        EXPECT_EQ(clockButton->text(), "00:08");
        EXPECT_EQ(clockButton->sizeHint().width(), width) << "clock digits keep their width";
        EXPECT_EQ(clockButton->roll().isRolling(), !reduce);
        if (!reduce) {
            EXPECT_EQ(clockButton->roll().previous(), "00:01");
            motion.clock.advance(Motion::state.duration() / 2);
            EXPECT_GT(clockButton->roll().progress(), 0);
            EXPECT_LT(clockButton->roll().progress(), 1);
        }
        motion.settle();
        EXPECT_FALSE(clockButton->roll().isRolling());
        EXPECT_EQ(motion.player.running(), 0);
        frame.reset();
    }
}
