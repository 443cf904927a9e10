// The main menu, its shortcuts and the Calls window's keys in an owner's corvane-app (no QA mode,
// a temporary HOME) under openbox, with real focus, a real pointer and a private sound server: the
// Call menu opened by a click acts on the selected call, Ctrl+Z brings back a call from the Trash
// after its notice has gone, "?" opens the shortcuts sheet, the skips reach the player, and closing
// the window ends playback while minimizing it does not.
#include "AppSession.h"
#include "PulseServer.h"
#include "TestSupport.h"
#include "ToneWave.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString callID = QStringLiteral("2026-03-14-budget");

class MainMenuEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = PulseServer::start(SoundServerKind::pulseAudio);
        if (!started)
            GTEST_SKIP() << started.error().toStdString();
        server = std::move(*started);
        QString whyNot;
        desktop = AppSession::start({.environment = {}, .qaMode = false, .windowManager = true}, &whyNot);
        ASSERT_TRUE(desktop) << whyNot.toStdString();
        if (QStandardPaths::findExecutable("xclip").isEmpty())
            GTEST_SKIP() << "xclip is not installed (scripts/bootstrap installs it)";
        const QString home = desktop->home();
        ASSERT_TRUE(writeFile(home + "/config.json", "{}"));
        const QString folder = home + "/calls/" + callID;
        ASSERT_TRUE(writeFile(folder + "/meta.json",
                              R"({"id":"2026-03-14-budget","source":{"name":"Zoom"},"title":"Budget review",)"
                              R"("startedAt":"2026-03-14T09:00:00Z","durationSeconds":60,"status":"done",)"
                              R"("tracks":{},"audioFile":"audio.wav"})"));
        ASSERT_TRUE(writeFile(folder + "/audio.wav", toneWave(60)));
        ASSERT_TRUE(writeFile(folder + "/transcript.json",
                              R"({"backend":"local","segments":[{"start":0,"end":1,"speaker":"Dana",)"
                              R"("track":"system","text":"Morning!"}]})"));
        ASSERT_TRUE(writeFile(folder + "/summary.json",
                              R"({"title":"Budget review","overview":"We went over the budget.",)"
                              R"("participants":[],"notes":[],"decisions":[],"actionItems":[],)"
                              R"("openQuestions":[]})"));
        ASSERT_TRUE(writeFile(folder + "/summary.md", "# Budget review\n\nWe went over the budget.\n"));
    }

    // An owner's launch on the call, with the Calls window shown and its player ready.
    qint64 launch() {
        QProcess& app = desktop->launch({"-setupCompletedVersion", "1", "corvane://call/" + callID},
                                        {{"PULSE_SERVER", server->address()}});
        const qint64 pid = app.processId();
        EXPECT_TRUE(desktop->waitForWindow(pid, "Calls")) << desktop->logLines().join('\n').toStdString();
        EXPECT_TRUE(waitForShown(pid, "Play")) << shown(pid).join(" | ").toStdString();
        return pid;
    }
    QStringList shown(qint64 pid) const { return desktop->shownNames(pid, "Calls"); }
    bool waitForShown(qint64 pid, const QString& name, bool present = true) const {
        return processEventsUntil([&] { return shown(pid).contains(name) == present; }, 15'000);
    }
    bool key(const QString& keys) const { return desktop->runOnDesktop("xdotool", {"key", keys}); }

    // The Call menu's items as AT-SPI reads them, by their titles.
    std::map<QString, QJsonObject> menuItems(qint64 pid, const QString& menu) const {
        QProcess reader;
        reader.setProcessEnvironment(desktop->environment());
        reader.start("/usr/bin/python3",
                     {CORVANE_TESTS_DIR "/EndToEnd/atspi_menu.py", QString::number(pid), "Calls", menu});
        reader.waitForFinished(20'000);
        std::map<QString, QJsonObject> items;
        for (const auto& item : QJsonDocument::fromJson(reader.readAllStandardOutput()).array())
            items[item.toObject().value("name").toString()] = item.toObject();
        return items;
    }

    // The player's position as the toolbar's clock says it, "00:15".
    QString elapsed(qint64 pid) const {
        QString found;
        const std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
            if (node.value("name").toString() == "Elapsed time")
                found = node.value("description").toString();
            for (const auto& child : node.value("children").toArray())
                walk(child.toObject());
        };
        for (const auto& window : desktop->windows(pid, 40))
            walk(window.toObject());
        return found;
    }

    // The sound server's streams of the process: how many, and how many of them play.
    std::pair<int, int> streams(qint64 pid) const {
        const auto listed = server->pactl({"list", "sink-inputs"});
        int all = 0, playing = 0;
        if (!listed)
            return {-1, -1};
        for (const QString& input : listed->split(QRegularExpression("\n(?=Sink Input #)"))) {
            if (!input.contains(QStringLiteral("application.process.id = \"%1\"").arg(pid)))
                continue;
            ++all;
            if (input.contains("Corked: no"))
                ++playing;
        }
        return {all, playing};
    }

    std::unique_ptr<PulseServer> server;
    std::unique_ptr<AppSession> desktop;
};

} // namespace

TEST_F(MainMenuEndToEnd, TheCallMenuOpenedByAClickActsOnTheSelectedCall) {
    const qint64 pid = launch();
    ASSERT_TRUE(desktop->click(pid, "Calls", "menu item", "Call"));
    std::map<QString, QJsonObject> items;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            items = menuItems(pid, "Call");
            return items.contains("Copy Summary") && items["Copy Summary"].value("showing").toBool();
        },
        10'000))
        << QJsonDocument(desktop->windows(pid, 6)).toJson().toStdString();
    for (const char* title :
         {"Copy Summary", "Play/Pause", "Show in File Manager", "Process Again", "Skip Forward 15 Seconds"})
        EXPECT_TRUE(items[title].value("enabled").toBool())
            << title << " is greyed out while its menu is open";
    EXPECT_FALSE(items["Stop Recording"].value("enabled").toBool());

    const QJsonObject copy = items["Copy Summary"];
    ASSERT_TRUE(
        desktop->runOnDesktop("xdotool", {"mousemove", "--sync", QString::number(copy.value("x").toInt()),
                                          QString::number(copy.value("y").toInt()), "click", "1"}));
    EXPECT_TRUE(processEventsUntil(
        [&] {
            const auto clipboard = desktop->outputOnDesktop("xclip", {"-o", "-selection", "clipboard"});
            return clipboard && clipboard->contains("We went over the budget.");
        },
        10'000))
        << desktop->logLines().join('\n').toStdString();
}

TEST_F(MainMenuEndToEnd, CtrlZBringsBackACallFromTheTrashAfterItsNoticeHasGone) {
    const qint64 pid = launch();
    const QString folder = desktop->home() + "/calls/" + callID;
    ASSERT_TRUE(key("ctrl+Delete"));
    ASSERT_TRUE(processEventsUntil([&] { return !QFileInfo::exists(folder); }, 15'000))
        << desktop->logLines().join('\n').toStdString();
    const QStringList focus = desktop->logLines().filter("text entry focus: ");
    EXPECT_TRUE(focus.isEmpty() || focus.last().endsWith("false")) << "the list has the focus";
    ASSERT_TRUE(waitForShown(pid, "Undo")) << shown(pid).join(" | ").toStdString();
    ASSERT_TRUE(waitForShown(pid, "Undo", false)) << "the notice goes by itself";

    ASSERT_TRUE(key("ctrl+z"));
    EXPECT_TRUE(processEventsUntil([&] { return QFileInfo::exists(folder + "/meta.json"); }, 15'000))
        << desktop->logLines().join('\n').toStdString();
}

TEST_F(MainMenuEndToEnd, QuestionMarkInTheListOpensTheShortcutsSheetWithEveryRow) {
    const qint64 pid = launch();
    // The list has the focus when the window opens, so "?" is no search text.
    ASSERT_TRUE(key("question"));
    ASSERT_TRUE(desktop->waitForWindow(pid, "Keyboard Shortcuts", 15'000, "dialog"))
        << desktop->logLines().join('\n').toStdString();
    const QStringList names = desktop->shownNames(pid, "Keyboard Shortcuts");
    const QStringList rows{"Import Audio…",
                           "Move to Trash",
                           "Undo Move to Trash",
                           "Find…",
                           "Find Next",
                           "Find Previous",
                           "Search Calls",
                           "Summary",
                           "Transcript",
                           "Action Items",
                           "Show or Hide Sidebar",
                           "Settings…",
                           "Keyboard Shortcuts",
                           "Play/Pause",
                           "Skip Back 15 Seconds",
                           "Skip Forward 15 Seconds",
                           "Play from Selection",
                           "Copy Summary",
                           "Copy as Checklist",
                           "Show in File Manager",
                           "Process Again",
                           "Move the selection",
                           "Play or Pause",
                           "Select transcript text",
                           "Toggle an action item",
                           "Stop Recording",
                           "Close the find bar, search or sheet"};
    ASSERT_EQ(rows.size(), 27);
    for (const QString& row : rows)
        EXPECT_TRUE(names.contains(row)) << row.toStdString();
    for (const char* keys : {"Alt+Left", "Alt+Right", "Ctrl+Z", "Meta+Ctrl+S"})
        EXPECT_TRUE(names.contains(keys)) << keys;
    ASSERT_TRUE(key("Escape"));
    EXPECT_TRUE(
        processEventsUntil([&] { return desktop->shownNames(pid, "Keyboard Shortcuts").isEmpty(); }, 10'000));
}

TEST_F(MainMenuEndToEnd, TheSkipKeysReachThePlayerPastTheWindowManager) {
    const qint64 pid = launch();
    ASSERT_TRUE(processEventsUntil([&] { return elapsed(pid) == "00:00"; }, 10'000))
        << elapsed(pid).toStdString();
    ASSERT_TRUE(key("alt+Right"));
    EXPECT_TRUE(processEventsUntil([&] { return elapsed(pid) == "00:15"; }, 10'000))
        << elapsed(pid).toStdString();
    ASSERT_TRUE(key("alt+Right"));
    EXPECT_TRUE(processEventsUntil([&] { return elapsed(pid) == "00:30"; }, 10'000))
        << elapsed(pid).toStdString();
    ASSERT_TRUE(key("alt+Left"));
    EXPECT_TRUE(processEventsUntil([&] { return elapsed(pid) == "00:15"; }, 10'000))
        << elapsed(pid).toStdString();
}

TEST_F(MainMenuEndToEnd, ClosingTheCallsWindowEndsPlaybackAndMinimizingItDoesNot) {
    const qint64 pid = launch();
    ASSERT_TRUE(desktop->press(pid, "Play"));
    ASSERT_TRUE(processEventsUntil([&] { return streams(pid).second == 1; }, 15'000))
        << desktop->logLines().join('\n').toStdString();

    const auto mapped = [&] {
        return desktop->outputOnDesktop("xdotool", {"search", "--onlyvisible", "--name", "^Calls$"})
            .value_or(QString())
            .trimmed();
    };
    const QString window = mapped();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(desktop->runOnDesktop("xdotool", {"windowminimize", window.section('\n', 0, 0)}));
    ASSERT_TRUE(processEventsUntil([&] { return mapped().isEmpty(); }, 10'000)) << "minimized";
    EXPECT_EQ(streams(pid).second, 1) << "a minimized window plays on";
    ASSERT_TRUE(desktop->runOnDesktop("xdotool", {"windowactivate", window.section('\n', 0, 0)}));
    ASSERT_TRUE(processEventsUntil([&] { return !mapped().isEmpty(); }, 10'000)) << "restored";
    EXPECT_EQ(streams(pid).second, 1);

    ASSERT_TRUE(desktop->closeWindow("Calls"));
    EXPECT_TRUE(processEventsUntil([&] { return streams(pid).second == 0; }, 5'000))
        << streams(pid).first << " streams of corvane-app";

    // The next showing starts the detail afresh, paused at the start.
    EXPECT_EQ(desktop->run({}, {{"PULSE_SERVER", server->address()}}), 0);
    ASSERT_TRUE(desktop->waitForWindow(pid, "Calls"));
    EXPECT_TRUE(waitForShown(pid, "Play")) << shown(pid).join(" | ").toStdString();
    EXPECT_EQ(streams(pid).second, 0);
}
