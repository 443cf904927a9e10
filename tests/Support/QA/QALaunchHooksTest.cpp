#include "GateTestLog.h"

#include "Support/Foundation/ManualClock.h"
#include "Support/QA/QALaunchHooks.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
struct Harness {
    ManualClock clock;
    std::vector<QString> done;
    bool recording = false;
    QALaunchHooks hooks{target(), clock};

    QALaunchHooks::Target target() {
        QALaunchHooks::Target t;
        t.postPowerEvent = [this](SleepMonitor::Event event) {
            done.push_back(event == SleepMonitor::Event::willSleep ? "sleep" : "wake");
        };
        t.handleUrl = [this](const QUrl& url) { done.push_back("url " + url.toString()); };
        t.importAudio = [this](const QString& path) { done.push_back("import " + path); };
        t.handleShortcut = [this] {
            done.push_back("shortcut");
            recording = true;
        };
        t.isRecording = [this] { return recording; };
        t.quit = [this] { done.push_back("quit"); };
        t.pauseModelDownload = [this] { done.push_back("pause"); };
        return t;
    }

    void run(const std::map<QString, QString>& variables) {
        QProcessEnvironment environment;
        for (const auto& [name, value] : variables)
            environment.insert(name, value);
        hooks.runIfRequested(environment);
    }
};
} // namespace

TEST(QALaunchHooks, RunEachHookAtItsDelayThroughTheOrdinaryOperations) {
    Harness h;
    h.run({{"CORVANE_TEST_SLEEP_AFTER", "2"},
           {"CORVANE_TEST_WAKE_AFTER", "4"},
           {"CORVANE_TEST_URL", "corvane://record/start?source=Zoom"},
           {"CORVANE_TEST_IMPORT", "/tmp/a call.m4a"},
           {"CORVANE_TEST_IMPORT_AFTER", "soon"},
           {"CORVANE_TEST_SHORTCUT_AFTER", "3"},
           {"CORVANE_TEST_SETUP_PAUSE_AFTER", "5"},
           {"CORVANE_TEST_QUIT_AFTER", "-1"}});
    h.clock.advance(0);
    EXPECT_EQ(h.done, std::vector<QString>{"quit"}) << "a negative delay runs on the next turn";
    h.clock.advance(1.5);
    EXPECT_EQ(h.done.size(), 3u) << "the link and the import (no number: 1.5 s)";
    h.clock.advance(5);
    EXPECT_EQ(h.done, (std::vector<QString>{"quit", "url corvane://record/start?source=Zoom",
                                            "import /tmp/a call.m4a", "sleep", "shortcut", "wake", "pause"}));
    EXPECT_EQ(
        test::appLogLines(),
        (QStringList{
            "INFO qa hooks: quitting", "INFO qa hooks: delivering corvane://record/start?source=Zoom",
            "INFO qa hooks: importing /tmp/a call.m4a", "INFO qa hooks: posting PrepareForSleep(true)",
            "INFO qa hooks: pressing the Corvane shortcut in process",
            "INFO qa hooks: after the shortcut, recording=started",
            "INFO qa hooks: posting PrepareForSleep(false)", "INFO qa hooks: pausing the model download"}));
}

TEST(QALaunchHooks, UnsetOrUnreadableVariablesScheduleNothing) {
    Harness h;
    h.run({{"CORVANE_TEST_SLEEP_AFTER", "later"},
           {"CORVANE_TEST_URL", "not a link"},
           {"CORVANE_TEST_IMPORT", ""},
           {"CORVANE_TEST_IMPORT_AFTER", "1"},
           {"CORVANE_TEST_QUIT_AFTER", ""}});
    EXPECT_EQ(h.clock.pendingTimers(), 0);
}

TEST(QALaunchHooks, ReopenAsTheDesktopWouldAndDumpTheMainMenu) {
    ManualClock clock;
    std::vector<QString> done;
    std::optional<QALaunchHooks::MenuDump> menu;
    QALaunchHooks::Target target;
    target.reopen = [&] { done.push_back("reopen"); };
    target.dumpMenu = [&] { return menu; };
    QALaunchHooks hooks(std::move(target), clock);
    QProcessEnvironment environment;
    environment.insert("CORVANE_TEST_REOPEN_AFTER", "1");
    environment.insert("CORVANE_TEST_DUMP_MENU_AFTER", "2");
    hooks.runIfRequested(environment);
    QALaunchHooks::Target onlyTheMenu;
    onlyTheMenu.dumpMenu = [&] { return menu; };
    QALaunchHooks later(std::move(onlyTheMenu), clock);
    QProcessEnvironment late;
    late.insert("CORVANE_TEST_DUMP_MENU_AFTER", "3");
    later.runIfRequested(late);

    clock.advance(2);
    EXPECT_EQ(done, std::vector<QString>{"reopen"});
    menu = QALaunchHooks::MenuDump{2, {"qa menu: Corvane > Quit Corvane [Ctrl+Q]", "qa menu: Help > ---"}};
    clock.advance(1);
    EXPECT_EQ(
        test::appLogLines(),
        (QStringList{"INFO qa hooks: reopening as Finder would", "ERROR qa menu: no main menu is installed",
                     "INFO qa menu: dumping 2 top level menus",
                     "INFO qa menu: Corvane > Quit Corvane [Ctrl+Q]", "INFO qa menu: Help > ---"}));
}

namespace {
QProcessEnvironment environmentOf(const std::map<QString, QString>& variables) {
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    return environment;
}

// Every surface and calls-window step, recorded.
struct SurfaceHarness {
    ManualClock clock;
    std::vector<QString> done;
    std::unique_ptr<QALaunchHooks> hooks;

    SurfaceHarness() {
        QALaunchHooks::Target t;
        t.openSurface = [this](const QString& name, const std::optional<QString>& call) {
            done.push_back(name + " " + call.value_or("-"));
        };
        t.showCall = [this](const std::optional<QString>& call) {
            done.push_back("showCall " + call.value_or("-"));
        };
        t.openCallsWindow = [this] { done.push_back("openCalls"); };
        t.showTab = [this](DetailTab tab) { done.push_back("tab " + rawValue(tab)); };
        t.postDrill = [this](const TranscriptDrill& drill) {
            done.push_back("drill " + drill.description());
        };
        t.postViewStep = [this](QALaunchHooks::ViewStep step) {
            done.push_back(QString("step %1").arg(int(step)));
        };
        t.searchCalls = [this](const QString& query) { done.push_back("search " + query); };
        t.reloadCalls = [this] { done.push_back("reload"); };
        hooks = std::make_unique<QALaunchHooks>(std::move(t), clock);
    }
    void run(const std::map<QString, QString>& variables) { hooks->runIfRequested(environmentOf(variables)); }
    // What was done up to the time, from launch.
    std::vector<QString> until(double seconds, double& now) {
        clock.advance(seconds - now);
        now = seconds;
        return done;
    }
};
} // namespace

TEST(QALaunchHooks, DelaysThatAreNoFiniteNumberNeverFireAndOutOfRangeOnesWait) {
    const struct {
        const char* value;
        std::optional<double> firesAfter; // none: never
    } cases[] = {
        {"2", 2},
        {"0", 0},
        {"-3", 0},
        {"-inf", 0},
        {"0x10", 16},
        {"1e9", 1e9},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"+INF", std::nullopt},
        {" 2", std::nullopt},
        {"2 ", std::nullopt},
        {"", std::nullopt},
        {"2s", std::nullopt},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        int quits = 0;
        QALaunchHooks::Target target;
        target.quit = [&] { ++quits; };
        QALaunchHooks hooks(std::move(target), clock);
        hooks.runIfRequested(environmentOf({{"CORVANE_TEST_QUIT_AFTER", c.value}}));
        if (!c.firesAfter) {
            EXPECT_EQ(clock.pendingTimers(), 0) << c.value;
            continue;
        }
        if (*c.firesAfter > 0) {
            clock.advance(*c.firesAfter * 0.999);
            EXPECT_EQ(quits, 0) << c.value;
        }
        clock.advance(*c.firesAfter * 0.002);
        EXPECT_EQ(quits, 1) << c.value;
    }
}

TEST(QALaunchHooks, AnImportDelayThatIsNoNumberFallsBackButNotANumberIsOne) {
    for (const auto& [after, fallsBack] : {std::pair{" 2", true}, std::pair{"nan", false}}) {
        ManualClock clock;
        int imports = 0;
        QALaunchHooks::Target target;
        target.importAudio = [&](const QString&) { ++imports; };
        QALaunchHooks hooks(std::move(target), clock);
        hooks.runIfRequested(
            environmentOf({{"CORVANE_TEST_IMPORT", "/tmp/call.m4a"}, {"CORVANE_TEST_IMPORT_AFTER", after}}));
        clock.advance(1.5);
        EXPECT_EQ(imports, fallsBack ? 1 : 0) << after;
        EXPECT_EQ(clock.pendingTimers(), 0);
    }
}

TEST(QALaunchHooks, OpensEachSurfaceASecondApartAndReportsUnknownNames) {
    SurfaceHarness h;
    h.run({{"CORVANE_TEST_OPEN", "calls, ,setup,Calls\t,toast"}, {"CORVANE_TEST_CALL", "c1"}});
    double now = 0;
    EXPECT_EQ(h.until(1.49, now), std::vector<QString>{});
    EXPECT_EQ(h.until(1.5, now), std::vector<QString>{"showCall c1"}) << "no tab: the call and nothing more";
    EXPECT_EQ(h.until(3.5, now), (std::vector<QString>{"showCall c1", "setup c1"}));
    EXPECT_EQ(test::appLogLines(),
              (QStringList{"INFO qa hooks: open=calls, ,setup,Calls\t,toast call=c1 tab=none",
                           "ERROR qa hooks: unknown surface "}));
    h.until(10, now);
    EXPECT_EQ(h.done, (std::vector<QString>{"showCall c1", "setup c1", "toast c1"}));
    EXPECT_EQ(test::appLogLines().last(), "ERROR qa hooks: unknown surface Calls");

    SurfaceHarness commas;
    commas.run({{"CORVANE_TEST_OPEN", ",,,"}, {"CORVANE_TEST_ARRIVAL_AFTER", "5"}});
    EXPECT_EQ(commas.clock.pendingTimers(), 0) << "opens nothing and, without a call, withholds nothing";
    EXPECT_EQ(test::appLogLines().last(), "INFO qa hooks: open=,,, call=none tab=none");
}

TEST(QALaunchHooks, TheCallsSurfaceShowsTheTabThenDrillsThenStepsThroughTheViews) {
    SurfaceHarness h;
    h.run({{"CORVANE_TEST_OPEN", "calls"},
           {"CORVANE_TEST_CALL", "c1"},
           {"CORVANE_TEST_TAB", "transcript"},
           {"CORVANE_TEST_PLAYHEAD", "12.5"},
           {"CORVANE_TEST_HOVER_TURN", "-1"},
           {"CORVANE_TEST_VIEW_SEQUENCE", "summary, ,transcript,Summary"}});
    double now = 0;
    EXPECT_EQ(h.until(2.55, now), (std::vector<QString>{"showCall c1", "tab Transcript"}));
    EXPECT_EQ(h.until(3.55, now).back(), "drill seek=12.5 play=false hover=-1 stopsFollowing=false");
    h.until(4.45, now);
    EXPECT_EQ(h.done.size(), 3u);
    EXPECT_EQ(h.until(4.55, now).back(), "step 0") << "summary at 3 s after the surface opened";
    h.until(5.55, now); // the empty step
    EXPECT_EQ(h.until(6.55, now).back(), "step 1") << "transcript at +5 s";
    h.until(10, now);
    EXPECT_EQ(h.done.size(), 5u);
    EXPECT_EQ(test::appLogLines().mid(1),
              (QStringList{
                  "INFO qa hooks: driving the transcript seek=12.5 play=false hover=-1 stopsFollowing=false",
                  "INFO qa hooks: view step summary", "ERROR qa hooks: unknown view step ",
                  "INFO qa hooks: view step transcript", "ERROR qa hooks: unknown view step Summary"}));

    SurfaceHarness dropped;
    dropped.run({{"CORVANE_TEST_OPEN", "calls"},
                 {"CORVANE_TEST_TAB", "summary"},
                 {"CORVANE_TEST_VIEW_SEQUENCE", "summary,,transcript"}});
    double then = 0;
    EXPECT_EQ(dropped.until(4.45, then).size(), 2u);
    EXPECT_EQ(dropped.until(4.55, then).back(), "step 0") << "+3 s";
    EXPECT_EQ(dropped.until(5.55, then).back(), "step 1") << "+4 s: the empty piece is dropped";
    EXPECT_EQ(dropped.until(20, then).size(), 4u);

    SurfaceHarness other;
    other.run({{"CORVANE_TEST_OPEN", "calls"},
               {"CORVANE_TEST_TAB", ""},
               {"CORVANE_TEST_PLAYING", "0"},
               {"CORVANE_TEST_FOLLOWING", "1"}});
    other.clock.advance(10);
    EXPECT_EQ(other.done, (std::vector<QString>{"showCall -", "tab Summary"}))
        << "an empty drill posts nothing";

    SurfaceHarness untabbed;
    untabbed.run({{"CORVANE_TEST_OPEN", "calls"},
                  {"CORVANE_TEST_PLAYHEAD", "3"},
                  {"CORVANE_TEST_VIEW_SEQUENCE", "summary"}});
    untabbed.clock.advance(10);
    EXPECT_EQ(untabbed.done, std::vector<QString>{"showCall -"}) << "no tab: no drill, no sequence";
}

TEST(QALaunchHooks, TheCallsSurfaceWithASearchSearchesThenShowsTheCallAndIgnoresTheTab) {
    SurfaceHarness h;
    h.run({{"CORVANE_TEST_OPEN", "calls"},
           {"CORVANE_TEST_CALL", "c1"},
           {"CORVANE_TEST_ARRIVAL_AFTER", "5"},
           {"CORVANE_TEST_SEARCH", "deploy"},
           {"CORVANE_TEST_TAB", "transcript"},
           {"CORVANE_TEST_PLAYING", "1"}});
    EXPECT_EQ(h.done, std::vector<QString>{"reload"}) << "the summary is withheld at once";
    h.clock.advance(10);
    EXPECT_EQ(h.done,
              (std::vector<QString>{"reload", "openCalls", "search deploy", "showCall c1", "reload"}));
    EXPECT_EQ(
        test::appLogLines(),
        (QStringList{"INFO qa hooks: withholding the summary of c1 for 5.0 s so its arrival can be seen",
                     "INFO qa hooks: open=calls call=c1 tab=transcript",
                     "INFO qa hooks: searching for deploy", "INFO qa hooks: releasing the summary of c1"}));
}

TEST(QALaunchHooks, DrillsComeFromTheEnvironment) {
    const struct {
        std::map<QString, QString> variables;
        QString description; // empty: the empty drill
    } cases[] = {
        {{}, {}},
        {{{"CORVANE_TEST_PLAYING", "0"}, {"CORVANE_TEST_FOLLOWING", "1"}, {"CORVANE_TEST_HOVER_TURN", "1.5"}},
         {}},
        {{{"CORVANE_TEST_PLAYHEAD", "12.5"}}, "seek=12.5 play=false hover=none stopsFollowing=false"},
        {{{"CORVANE_TEST_PLAYHEAD", "60"},
          {"CORVANE_TEST_PLAYING", "1"},
          {"CORVANE_TEST_HOVER_TURN", "+3"},
          {"CORVANE_TEST_FOLLOWING", "0"}},
         "seek=60.0 play=true hover=3 stopsFollowing=true"},
        {{{"CORVANE_TEST_PLAYHEAD", " 4"}, {"CORVANE_TEST_HOVER_TURN", "-2"}},
         "seek=none play=false hover=-2 stopsFollowing=false"},
    };
    for (const auto& c : cases) {
        const TranscriptDrill drill = QALaunchHooks::drillFrom(environmentOf(c.variables));
        EXPECT_EQ(drill.isEmpty(), c.description.isEmpty()) << c.description.toStdString();
        if (!c.description.isEmpty()) {
            EXPECT_EQ(drill.description(), c.description);
        }
    }
}

TEST(QALaunchHooks, AnswersTheShowingPromptAndChecksItLeavesWithItsExit) {
    ManualClock clock;
    std::vector<QString> decisions;
    bool showing = false;
    bool decided = false;
    bool onScreen = true;
    QALaunchHooks::Target target;
    target.showingPrompt = [&]() -> std::optional<QALaunchHooks::ShowingPrompt> {
        if (!showing)
            return std::nullopt;
        return QALaunchHooks::ShowingPrompt{true,
                                            [&](bool takeNotes) {
                                                if (decided)
                                                    return; // the prompt decides once
                                                decided = true;
                                                decisions.push_back(takeNotes ? "record" : "decline");
                                            },
                                            [&] { return onScreen; }};
    };
    QALaunchHooks hooks(std::move(target), clock);
    hooks.runIfRequested(environmentOf({{"CORVANE_TEST_TAKE_NOTES_AFTER", "1"},
                                        {"CORVANE_TEST_NOT_NOW_AFTER", "2"},
                                        {"CORVANE_TEST_ACTIVATE_AFTER", "5"}}));
    clock.advance(1);
    EXPECT_EQ(test::appLogLines(),
              QStringList{"ERROR qa hooks: no prompt was showing to answer with Take Notes"});
    showing = true;
    clock.advance(1.1);
    EXPECT_EQ(decisions, std::vector<QString>{"decline"}) << "answered twice, decided once";
    onScreen = false;
    clock.advance(1);
    EXPECT_EQ(test::appLogLines().mid(1),
              (QStringList{
                  "INFO qa hooks: answered the prompt with Not Now in process",
                  "INFO qa hooks: answered the same prompt again while it leaves, which must decide nothing",
                  "INFO qa hooks: 100 ms after Not Now the notice is still on screen, leaving",
                  "INFO qa hooks: 1000 ms after Not Now the notice is gone"}));
    clock.advance(3);
    EXPECT_EQ(test::appLogLines().last(),
              "INFO qa hooks: posting didBecomeActiveNotification in process to exercise the focus sentinel");
}

TEST(QALaunchHooks, ANotNowWhoseNoticeVanishesOrStaysIsAnError) {
    for (const bool stays : {false, true}) {
        ManualClock clock;
        bool onScreen = stays;
        QALaunchHooks::Target target;
        target.showingPrompt = [&] {
            return std::optional(QALaunchHooks::ShowingPrompt{true, [](bool) {}, [&] { return onScreen; }});
        };
        QALaunchHooks hooks(std::move(target), clock);
        hooks.runIfRequested(environmentOf({{"CORVANE_TEST_NOT_NOW_AFTER", "0"}}));
        clock.advance(2);
    }
    EXPECT_EQ(test::countLines("100 ms after Not Now the notice is already gone, so the exit was a hard cut"),
              1);
    EXPECT_EQ(test::countLines("1000 ms after Not Now the notice is still on screen after the exit deadline"),
              1);
    EXPECT_EQ(test::countLines("ERROR qa hooks: 1000 ms after Not Now the notice is gone"), 0);
}

TEST(QALaunchHooks, TheWindowTraceLogsOnlyChanges) {
    ManualClock clock;
    QString state = "appActive=false appHidden=false visible=false onActiveSpace=false miniaturized=false "
                    "occluded=true";
    QALaunchHooks::Target target;
    target.windowTrace = [&] { return state; };
    QALaunchHooks hooks(std::move(target), clock);
    hooks.runIfRequested(environmentOf({{"CORVANE_TEST_WINDOW_TRACE", "1"}}));
    clock.advance(1);
    state.replace("visible=false", "visible=true");
    clock.advance(1);
    EXPECT_EQ(test::appLogLines(),
              (QStringList{
                  "INFO qa window trace: appActive=false appHidden=false visible=false onActiveSpace=false "
                  "miniaturized=false occluded=true",
                  "INFO qa window trace: appActive=false appHidden=false visible=true onActiveSpace=false "
                  "miniaturized=false occluded=true"}));
    QALaunchHooks::Target none;
    QALaunchHooks off(std::move(none), clock);
    off.runIfRequested(environmentOf({{"CORVANE_TEST_WINDOW_TRACE", "true"}}));
    EXPECT_EQ(clock.pendingTimers(), 1) << "only the first trace runs";
}
