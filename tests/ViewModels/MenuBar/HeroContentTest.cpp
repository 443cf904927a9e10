// What each hero of the menu-bar panel shows, and the panel's controller over fixed inputs: the
// state it resolves, the recent rows, the quit title and what its controls run.
#include "UI/ViewModels/MenuBar/HeroContent.h"
#include "UI/ViewModels/MenuBar/MenuBarPanelController.h"

#include "Support/Foundation/ManualClock.h"

#include <gtest/gtest.h>

using namespace corvane;
using Action = HeroContent::Action;
using Glyph = HeroContent::Glyph;
using Line = HeroContent::Line;
using RowTwo = HeroContent::RowTwo;

namespace {
const WatchedApp zoom{"Zoom", "us.zoom", true, false};
const WatchedApp slack{"Slack", "com.tinyspeck.slackmacgap", true, false};

struct Expected {
    HeroState state;
    Glyph glyph;
    QString title;
    Line line;
    QString lineText;
    Action control;
    QString controlTitle;
    RowTwo rowTwo;
    bool live;
};
} // namespace

TEST(HeroContent, EachStateHasItsSymbolTitleLineControlAndSecondRow) {
    ManualClock clock;
    const Date now = clock.now();
    HeroContent::Inputs in;
    in.recording = RecordingState{"call-1", "Zoom", "us.zoom", "Desk Microphone", addingSeconds(now, -75)};
    in.savedMoment =
        SavedMoment{"call-1", "Zoom", true, std::nullopt, 754, now, SavedMoment::Outcome::writingNotes};
    in.configError = "config.json: line 3: expected a value";
    in.callsInProgress = {zoom, slack};
    in.watchedApps = {zoom, slack};
    in.processingCount = 2;
    in.processingStartedAt = addingSeconds(now, -61);
    const auto stage = [](const QString& label) {
        LiveStage made;
        made.label = label;
        return made;
    };
    in.processingStages = {{"2026-01-01-a", stage("Transcribing")}, {"2026-01-02-b", stage("Summarizing")}};
    auto starting = in;
    starting.recording->callID.reset();
    auto stopping = in;
    stopping.savedMoment->outcome = SavedMoment::Outcome::finalizing;
    auto waiting = in;
    waiting.savedMoment->outcome = SavedMoment::Outcome::waitingForSetup;
    auto one = in;
    one.processingCount = 1;
    one.processingStartedAt.reset();
    one.processingStages.clear();

    const std::vector<std::pair<HeroContent::Inputs, Expected>> cases = {
        {in,
         {HeroState::configUnreadable, Glyph::attention, "Settings file can't be read", Line::text,
          "config.json: line 3: expected a value", Action::openConfigFile, "Open config.json", RowTwo::none,
          false}},
        {in,
         {HeroState::setupIncomplete, Glyph::attention, "Finish setting up Corvane", Line::text,
          "Check both tracks before your first call.", Action::openSetup, "Open Setup…", RowTwo::none,
          false}},
        {in,
         {HeroState::microphoneDenied, Glyph::attention, "Microphone access is off", Line::text,
          "Allow microphone access so Corvane can record your side of the call.",
          Action::openMicrophoneSettings, "Open Microphone Settings…", RowTwo::none, false}},
        {starting,
         {HeroState::starting, Glyph::recordCircle, "Starting to record Zoom", Line::recording,
          "00:00 · Desk Microphone · Slack is also in a call", Action::stop, "Stop", RowTwo::meter, true}},
        {in,
         {HeroState::recording, Glyph::recordCircleFill, "Recording Zoom", Line::recording,
          "01:15 · Desk Microphone · Slack is also in a call", Action::stop, "Stop", RowTwo::meter, true}},
        {stopping,
         {HeroState::stopping, Glyph::recordCircleFill, "Recording Zoom", Line::clock, "12:34", Action::none,
          "", RowTwo::meter, true}},
        {in,
         {HeroState::saved, Glyph::checkmark, "Saved 12 min, 34 sec", Line::text, "Writing notes…",
          Action::none, "", RowTwo::meter, false}},
        {waiting,
         {HeroState::saved, Glyph::checkmark, "Saved 12 min, 34 sec", Line::text, "Waiting for setup",
          Action::none, "", RowTwo::meter, false}},
        {in,
         {HeroState::callInProgress, Glyph::waveformMic, "Zoom is in a call", Line::text, "Not taking notes",
          Action::takeNotes, "Take Notes", RowTwo::none, false}},
        {in,
         {HeroState::processing, Glyph::spinner, "Writing notes for 2 calls", Line::clock, "01:01 elapsed",
          Action::none, "", RowTwo::stage, false}},
        {one,
         {HeroState::processing, Glyph::spinner, "Writing notes for 1 call", Line::none, "", Action::none, "",
          RowTwo::none, false}},
        {in,
         {HeroState::listening, Glyph::waveform, "Listening for Zoom and Slack", Line::text,
          "Prompts when a call starts", Action::none, "", RowTwo::recordEverything, false}},
    };
    for (const auto& [inputs, e] : cases) {
        SCOPED_TRACE(rawValue(e.state).toStdString() + " " + e.title.toStdString());
        const HeroContent c = HeroContent::of(e.state, inputs, now);
        EXPECT_FALSE(c.empty);
        EXPECT_EQ(c.glyph, e.glyph);
        EXPECT_EQ(c.title, e.title);
        EXPECT_EQ(c.line, e.line);
        EXPECT_EQ(c.lineText, e.lineText);
        EXPECT_EQ(c.control, e.control);
        EXPECT_EQ(c.controlTitle, e.controlTitle);
        EXPECT_EQ(c.rowTwo, e.rowTwo);
        EXPECT_EQ(c.live, e.live);
    }
    EXPECT_EQ(HeroContent::of(HeroState::processing, in, now).stage, "Summarizing")
        << "the id that sorts last";
    EXPECT_EQ(HeroContent::of(HeroState::recording, in, now).meterCallLabel, "Zoom");
    EXPECT_EQ(HeroContent::of(HeroState::saved, in, now).meterCallLabel, "Computer") << "a manual moment";
    EXPECT_FALSE(HeroContent::of(HeroState::saved, in, now).meterAccessible);
}

TEST(HeroContent, TheRecordingLineTheHealthRowAndHeroesWhoseValueIsGone) {
    ManualClock clock;
    const Date now = clock.now();
    RecordingState recording{"call-1", "Zoom", "us.zoom", std::nullopt, addingSeconds(now, -5)};
    EXPECT_EQ(HeroContent::recordingLine(recording, {zoom}, now), "00:05")
        << "the recorded app itself is not named";
    EXPECT_EQ(HeroContent::recordingLine(recording, {zoom, slack}, now), "00:05 · Slack is also in a call");
    recording.appID.reset();
    EXPECT_EQ(HeroContent::recordingLine(recording, {zoom, slack}, now), "00:05 · Zoom is also in a call")
        << "without an app id, any app in a call";

    HeroContent::Inputs in;
    in.recording = recording;
    in.pillRow = PillRow::attentionRow(Lane::you, LaneState::Attention::microphoneDenied());
    HeroContent c = HeroContent::of(HeroState::recording, in, now);
    EXPECT_EQ(c.line, Line::health);
    EXPECT_EQ(c.healthRow, in.pillRow);
    EXPECT_EQ(c.meterAction, Action::healthAction);
    EXPECT_EQ(c.meterCallLabel, "Computer") << "a manual recording";
    in.pillRow = PillRow::countdown(30);
    c = HeroContent::of(HeroState::recording, in, now);
    EXPECT_EQ(c.line, Line::recording);
    EXPECT_EQ(c.meterAction, Action::copyNotice) << "a countdown keeps the line and Copy Notice";

    HeroContent::Inputs nothing;
    for (const HeroState state :
         {HeroState::starting, HeroState::recording, HeroState::stopping, HeroState::saved})
        EXPECT_TRUE(HeroContent::of(state, nothing, now).empty) << rawValue(state).toStdString();
    EXPECT_EQ(HeroContent::of(HeroState::callInProgress, nothing, now).title, "Call is in a call");
    EXPECT_EQ(HeroContent::of(HeroState::listening, nothing, now).title, "Listening for calls");
}

TEST(MenuBarPanelController, ItResolvesTheHeroListsRowsAndRunsItsControls) {
    ManualClock clock;
    MenuBarPanelController panel(clock, clock);
    QList<QString> ran;
    MenuBarPanelController::Actions actions;
    actions.open = [&](AppWindow window) { ran << "open " + rawValue(window); };
    actions.showCall = [&](const QString& id) { ran << "show " + id; };
    actions.startRecording = [&](const std::optional<WatchedApp>& app) {
        ran << "start " + (app ? app->name : QStringLiteral("none"));
    };
    actions.stopRecording = [&] { ran << "stop"; };
    actions.quit = [&] { ran << "quit"; };
    panel.setActions(actions);
    int closes = 0;
    QObject::connect(&panel, &MenuBarPanelController::closeRequested, [&] { ++closes; });
    int states = 0;
    QObject::connect(&panel, &MenuBarPanelController::heroStateChanged, [&] { ++states; });

    HeroContent::Inputs in;
    in.callsInProgress = {slack};
    panel.preview(in, true, {});
    EXPECT_EQ(panel.heroState(), HeroState::callInProgress);
    EXPECT_EQ(panel.quitTitle(), "Quit Corvane");
    panel.run(panel.hero().control);
    panel.run(Action::recordEverything);

    in.recording = RecordingState{"call-1", "Slack", "com.tinyspeck.slackmacgap", std::nullopt, clock.now()};
    panel.preview(in, false, {});
    EXPECT_EQ(panel.heroState(), HeroState::recording) << "a recording goes before unfinished setup";
    EXPECT_EQ(panel.quitTitle(), "Stop Recording and Quit");
    panel.run(panel.hero().control);
    const QString before = panel.hero().lineText;
    clock.advance(1);
    EXPECT_EQ(panel.hero().lineText, before) << "no panel shows it: nothing ticks";
    EXPECT_FALSE(panel.isTicking());
    panel.panelShown();
    EXPECT_NE(panel.hero().lineText, before) << "a panel that shows brings the clock up to date";
    const QString shown = panel.hero().lineText;
    clock.advance(1);
    EXPECT_NE(panel.hero().lineText, shown) << "the clock moves each second while a panel shows it";
    EXPECT_EQ(states, 2) << "a tick changes the texts, not the state";
    panel.panelShown();
    panel.panelHidden();
    EXPECT_TRUE(panel.isTicking()) << "another panel still shows it";
    panel.panelHidden();
    EXPECT_FALSE(panel.isTicking());
    panel.panelHidden();
    EXPECT_FALSE(panel.isTicking()) << "an extra hide changes nothing";

    panel.showCall("call-7");
    panel.openCalls();
    panel.openSettings();
    panel.quit();
    EXPECT_EQ(ran, (QList<QString>{"start Slack", "start none", "stop", "show call-7", "open calls",
                                   "open settings", "quit"}));
    EXPECT_EQ(closes, 3) << "showing a call and opening a window close the panel";
}

TEST(MenuBarPanelController, ARowIsTitledByTheStoreAndAStaleRecordingIsNotLive) {
    CallRecord record;
    record.meta.id = "2026-03-02-1";
    record.meta.source.name = "Zoom";
    record.meta.status = CallStatus::recording;
    record.meta.startedAt = "not a date";
    record.recordingOwnership = RecordingOwnership::stale;
    const auto row = MenuBarPanelController::rowOf(record, CallActivity::NotFinished{}, std::nullopt);
    EXPECT_EQ(row.title, "Zoom call");
    EXPECT_TRUE(row.detail.startsWith("Zoom · ")) << row.detail.toStdString();
    EXPECT_FALSE(row.accessibleValue.isEmpty());
    record.recordingOwnership = RecordingOwnership::ownedHere;
    EXPECT_EQ(MenuBarPanelController::rowOf(record, CallActivity::LiveRecording{}, std::nullopt).title,
              "Recording Zoom");
}
