#include "GateTestLog.h"

#include "Support/ManualClock.h"
#include "Support/QALaunchHooks.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
struct Harness {
    ManualClock clock;
    std::vector<QString> done;
    bool recording = false;
    QALaunchHooks hooks{QALaunchHooks::Target{
                            [this](SleepMonitor::Event event) {
                                done.push_back(event == SleepMonitor::Event::willSleep ? "sleep" : "wake");
                            },
                            [this](const QUrl& url) { done.push_back("url " + url.toString()); },
                            [this](const QString& path) { done.push_back("import " + path); },
                            [this] {
                                done.push_back("shortcut");
                                recording = true;
                            },
                            [this] { return recording; },
                            [this] { done.push_back("quit"); },
                            [this] { done.push_back("pause"); },
                            {},
                            {},
                        },
                        clock};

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
