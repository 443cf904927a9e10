// The QA harness's surfaces and hooks in the real corvane-app on a private desktop: the windows
// and panels they open read over AT-SPI, and what they did read from app.log.
#include "AppSession.h"
#include "TestSupport.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {
void collectNames(const QJsonObject& node, QStringList& names) {
    names << node.value("name").toString();
    for (const auto& child : node.value("children").toArray())
        collectNames(child.toObject(), names);
}

void collectTexts(const QJsonObject& node, QStringList& texts) {
    if (node.value("showing").toBool() && node.contains("text"))
        texts << node.value("text").toString();
    for (const auto& child : node.value("children").toArray())
        collectTexts(child.toObject(), texts);
}

// The text of every showing element that has one.
QStringList textsShown(const AppSession& desktop, qint64 pid) {
    QStringList texts;
    for (const auto& window : desktop.windows(pid, 14))
        collectTexts(window.toObject(), texts);
    return texts;
}

// Every accessible name the process shows, in all its windows.
QStringList namesShown(const AppSession& desktop, qint64 pid) {
    QStringList names;
    // Deep enough for the menu-bar panel's recent rows, inside its bounded content and list.
    for (const auto& window : desktop.windows(pid, 12))
        collectNames(window.toObject(), names);
    return names;
}

int linesContaining(const AppSession& desktop, const QString& text) {
    return int(desktop.logLines().filter(text).size());
}

QString logOf(const AppSession& desktop) {
    return desktop.logLines().join('\n');
}

// The fixture call "first" ("Résumé review", with a summary and a transcript) in the home.
void copyFixtureCall(const QString& home) {
    const QString from = CORVANE_FIXTURES_DIR "/home-a/calls/first/";
    QDir().mkpath(home + "/calls/first");
    for (const char* name : {"meta.json", "summary.json", "transcript.json"})
        writeFile(home + "/calls/first/" + name, readFile(from + QLatin1String(name)));
}

std::unique_ptr<AppSession> desktop() {
    QString whyNot;
    auto session = AppSession::start({}, &whyNot);
    EXPECT_TRUE(session) << whyNot.toStdString();
    return session;
}

const QString tookTheFocus = "this instance became active and took the focus";
} // namespace

TEST(QASurfacesEndToEnd, OpensTheThreeWindowsEachPlacedOnceOnTheQADisplay) {
    auto session = desktop();
    ASSERT_TRUE(session);
    QProcess& app =
        session->launch({"-setupCompletedVersion", "1"}, {{"CORVANE_TEST_OPEN", "calls,setup,settings"}});
    const qint64 pid = app.processId();
    for (const QString& title :
         {QString("Calls"), QString("Welcome to Corvane"), QString("Corvane Settings")})
        ASSERT_TRUE(session->waitForWindow(pid, title)) << title.toStdString() << "\n"
                                                        << logOf(*session).toStdString();
    ASSERT_TRUE(session->waitForLog("qa mode: placed Corvane Settings on "));
    EXPECT_EQ(linesContaining(*session, "INFO qa hooks: open=calls,setup,settings call=none tab=none"), 1);
    for (const QString& title :
         {QString("Calls"), QString("Welcome to Corvane"), QString("Corvane Settings")})
        EXPECT_EQ(linesContaining(*session, "INFO qa mode: placed " + title + " on "), 1)
            << title.toStdString() << "\n"
            << logOf(*session).toStdString();
    EXPECT_EQ(linesContaining(*session,
                              "INFO qa mode: CORVANE_TEST_ variables are set, so this instance never "
                              "activates"),
              1);
    EXPECT_EQ(linesContaining(*session, tookTheFocus), 0) << logOf(*session).toStdString();
    EXPECT_EQ(linesContaining(*session, "moved on its own"), 0) << logOf(*session).toStdString();

    // Where the X server has each window is where the log says it was placed.
    for (const QString& title :
         {QString("Calls"), QString("Welcome to Corvane"), QString("Corvane Settings")}) {
        const QString line = session->logLines().filter("qa mode: placed " + title + " on ").value(0);
        const auto frame = QRegularExpression(R"(\((\d+)\.0, (\d+)\.0, (\d+)\.0, (\d+)\.0\)$)").match(line);
        ASSERT_TRUE(frame.hasMatch()) << line.toStdString();
        QProcess geometry;
        geometry.setProcessEnvironment(session->environment());
        geometry.start("xdotool", {"search", "--name", "^" + title + "$", "getwindowgeometry", "--shell"});
        ASSERT_TRUE(geometry.waitForFinished(10'000));
        const QString shell = QString::fromUtf8(geometry.readAllStandardOutput());
        for (const auto& [key, index] :
             {std::pair{"X", 1}, std::pair{"Y", 2}, std::pair{"WIDTH", 3}, std::pair{"HEIGHT", 4}})
            EXPECT_TRUE(shell.contains(QString("%1=%2\n").arg(key, frame.captured(index))))
                << title.toStdString() << ": " << shell.toStdString() << " vs " << line.toStdString();
    }
}

TEST(QASurfacesEndToEnd, TheCallsSurfaceSelectsTheCallOnTheTranscriptTabAndDrillsIt) {
    auto session = desktop();
    ASSERT_TRUE(session);
    copyFixtureCall(session->home());
    QProcess& app = session->launch({"-setupCompletedVersion", "1"}, {{"CORVANE_TEST_OPEN", "calls"},
                                                                      {"CORVANE_TEST_CALL", "first"},
                                                                      {"CORVANE_TEST_TAB", "transcript"},
                                                                      {"CORVANE_TEST_PLAYHEAD", "4"},
                                                                      {"CORVANE_TEST_FOLLOWING", "0"}});
    const qint64 pid = app.processId();
    ASSERT_TRUE(session->waitForWindow(pid, "Calls")) << logOf(*session).toStdString();
    ASSERT_TRUE(session->waitForLog("qa hooks: driving the transcript seek=4.0 play=false hover=none "
                                    "stopsFollowing=true"))
        << logOf(*session).toStdString();
    // The Transcript tab shows the call's turns.
    QStringList shown;
    EXPECT_TRUE(processEventsUntil(
        [&] {
            shown = textsShown(*session, pid);
            return !shown.filter("Shall we look at the budget first?").isEmpty();
        },
        10'000))
        << shown.join(", ").toStdString();
    // The selected call's title heads the detail.
    ASSERT_TRUE(processEventsUntil(
        [&] { return namesShown(*session, pid).filter("Résumé review").size() >= 1; }, 10'000))
        << namesShown(*session, pid).join(", ").toStdString();
    EXPECT_EQ(linesContaining(*session, tookTheFocus), 0);
}

TEST(QASurfacesEndToEnd, TakeNotesAnswersTheQAPromptWhichOnlyLogsItsDecision) {
    auto session = desktop();
    ASSERT_TRUE(session);
    QProcess& app =
        session->launch({"-setupCompletedVersion", "1"},
                        {{"CORVANE_TEST_OPEN", "prompt"}, {"CORVANE_TEST_TAKE_NOTES_AFTER", "3"}});
    const qint64 pid = app.processId();
    ASSERT_TRUE(processEventsUntil([&] { return namesShown(*session, pid).contains("Take Notes"); }, 15'000))
        << logOf(*session).toStdString();
    ASSERT_TRUE(session->waitForLog("qa prompt resolved: record")) << logOf(*session).toStdString();
    EXPECT_EQ(linesContaining(*session, "INFO qa hooks: answering the prompt with Take Notes"), 1);
    processEventsUntil([] { return false; }, 500);
    EXPECT_EQ(linesContaining(*session, "qa prompt resolved: "), 1);
    EXPECT_EQ(linesContaining(*session, "INFO qa prompt resolved: record"), 1);
    EXPECT_TRUE(QDir(session->home() + "/calls").entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        << "nothing is recorded because of a QA prompt";
    EXPECT_EQ(linesContaining(*session, tookTheFocus), 0);
}

TEST(QASurfacesEndToEnd, NotNowDecidesOnceAndThePromptLeavesWithItsExit) {
    auto session = desktop();
    ASSERT_TRUE(session);
    QProcess& app = session->launch({"-setupCompletedVersion", "1"},
                                    {{"CORVANE_TEST_OPEN", "prompt"}, {"CORVANE_TEST_NOT_NOW_AFTER", "3"}});
    const qint64 pid = app.processId();
    ASSERT_TRUE(processEventsUntil([&] { return namesShown(*session, pid).contains("Not Now"); }, 15'000))
        << logOf(*session).toStdString();
    ASSERT_TRUE(session->waitForLog("ms after Not Now the notice is gone")) << logOf(*session).toStdString();
    EXPECT_EQ(linesContaining(*session, "INFO qa prompt resolved: decline"), 1)
        << logOf(*session).toStdString();
    EXPECT_EQ(linesContaining(*session,
                              "INFO qa hooks: 100 ms after Not Now the notice is still on screen, leaving"),
              1)
        << logOf(*session).toStdString();
    EXPECT_EQ(linesContaining(*session, "INFO qa hooks: 1000 ms after Not Now the notice is gone"), 1);
    EXPECT_EQ(linesContaining(*session, "ERROR qa hooks"), 0);
}

TEST(QASurfacesEndToEnd, TheToastShowsTheNotesReadySample) {
    auto session = desktop();
    ASSERT_TRUE(session);
    QProcess& app = session->launch({"-setupCompletedVersion", "1"}, {{"CORVANE_TEST_OPEN", "toast"}});
    const qint64 pid = app.processId();
    QStringList names;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            names = namesShown(*session, pid);
            return names.contains("Call Notes Ready");
        },
        15'000))
        << names.join(", ").toStdString() << "\n"
        << logOf(*session).toStdString();
    // The toast is one element, its title and body, with "Open" among its actions.
    const QRegularExpression toast(
        "^Call Notes Ready, Revisão do Deploy do Checkout Novo\\W+3 action items\\W+12 min$");
    EXPECT_EQ(names.filter(toast).size(), 1) << names.join(", ").toStdString();
}

TEST(QASurfacesEndToEnd, TheWindowTraceWithNoWindowLogsOneLine) {
    auto session = desktop();
    ASSERT_TRUE(session);
    const auto status =
        session->run({"-setupCompletedVersion", "1"},
                     {{"CORVANE_TEST_WINDOW_TRACE", "1"}, {"CORVANE_TEST_QUIT_AFTER", "2"}}, 15'000);
    ASSERT_EQ(status, 0) << logOf(*session).toStdString();
    const QStringList traces = session->logLines().filter("qa window trace: ");
    EXPECT_EQ(traces, QStringList{"INFO qa window trace: appActive=false appHidden=false visible=false "
                                  "onActiveSpace=false miniaturized=false occluded=true"});
}

TEST(QASurfacesEndToEnd, TheActivationDrillIsLoggedAndLeavesTheFocusAlone) {
    auto session = desktop();
    ASSERT_TRUE(session);
    const auto status =
        session->run({"-setupCompletedVersion", "1"},
                     {{"CORVANE_TEST_ACTIVATE_AFTER", "0.5"}, {"CORVANE_TEST_QUIT_AFTER", "2"}}, 15'000);
    ASSERT_EQ(status, 0) << logOf(*session).toStdString();
    EXPECT_EQ(linesContaining(*session,
                              "INFO qa hooks: posting didBecomeActiveNotification in process to exercise "
                              "the focus sentinel"),
              1);
    EXPECT_EQ(linesContaining(*session, "ERROR qa mode: " + tookTheFocus +
                                            ", NSApp.isActive: false, key window: "
                                            "no key window, no mouse or key event, so "
                                            "nobody clicked it"),
              1)
        << logOf(*session).toStdString();
    EXPECT_EQ(linesContaining(*session,
                              "INFO qa mode: leaving the focus where it is, AppKit does not report it "
                              "active, so this was the in-process drill"),
              1);
    EXPECT_EQ(linesContaining(*session, tookTheFocus), 1);
}

TEST(QASurfacesEndToEnd, UnknownSurfacesAreErrorsAndShowNothing) {
    auto session = desktop();
    ASSERT_TRUE(session);
    const auto status =
        session->run({"-setupCompletedVersion", "1"},
                     {{"CORVANE_TEST_OPEN", "Calls, "}, {"CORVANE_TEST_QUIT_AFTER", "3"}}, 15'000);
    ASSERT_EQ(status, 0) << logOf(*session).toStdString();
    EXPECT_EQ(linesContaining(*session, "ERROR qa hooks: unknown surface Calls"), 1);
    EXPECT_EQ(session->logLines().filter(QRegularExpression("^ERROR qa hooks: unknown surface $")).size(), 1);
    EXPECT_EQ(linesContaining(*session, "window opened"), 0);
}

TEST(QASurfacesEndToEnd, TheCallsSurfaceWithASearchPutsItInTheSearchField) {
    auto session = desktop();
    ASSERT_TRUE(session);
    copyFixtureCall(session->home());
    QProcess& app = session->launch({"-setupCompletedVersion", "1"}, {{"CORVANE_TEST_OPEN", "calls"},
                                                                      {"CORVANE_TEST_CALL", "first"},
                                                                      {"CORVANE_TEST_SEARCH", "budget"},
                                                                      {"CORVANE_TEST_TAB", "transcript"}});
    const qint64 pid = app.processId();
    ASSERT_TRUE(session->waitForLog("INFO qa hooks: searching for budget")) << logOf(*session).toStdString();
    QStringList names;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            names = namesShown(*session, pid);
            return names.filter("Résumé review").size() >= 1;
        },
        10'000))
        << names.join(", ").toStdString();
    EXPECT_EQ(linesContaining(*session, "driving the transcript"), 0) << "the search ignores the tab";
}

TEST(QASurfacesEndToEnd, AWindowMovedByOthersIsPutBackOnce) {
    auto session = desktop();
    ASSERT_TRUE(session);
    QProcess& app =
        session->launch({"-setupCompletedVersion", "1"},
                        {{"CORVANE_TEST_OPEN", "calls"}, {"CORVANE_TEST_WINDOW_SIZE", "1000x640"}});
    ASSERT_TRUE(session->waitForWindow(app.processId(), "Calls")) << logOf(*session).toStdString();
    ASSERT_TRUE(session->waitForLog("qa mode: placed Calls on "));
    QProcess move;
    move.setProcessEnvironment(session->environment());
    move.start("xdotool", {"search", "--name", "^Calls$", "windowmove", "--sync", "10", "20"});
    ASSERT_TRUE(move.waitForFinished(10'000));
    ASSERT_TRUE(session->waitForLog(
        "qa mode: Calls moved on its own to (10.0, 20.0, 1000.0, 640.0), putting it back"))
        << logOf(*session).toStdString();
    ASSERT_TRUE(processEventsUntil(
        [&] { return linesContaining(*session, "qa mode: placed Calls on ") == 2; }, 5'000))
        << logOf(*session).toStdString();
    const QStringList placed = session->logLines().filter("qa mode: placed Calls on ");
    EXPECT_EQ(placed[0], placed[1]) << "back where it was placed";
    EXPECT_TRUE(placed[0].endsWith(", 1000.0, 640.0)")) << placed[0].toStdString();
    processEventsUntil([] { return false; }, 500);
    EXPECT_EQ(linesContaining(*session, "moved on its own"), 1) << "its own move back is not a move";
}

TEST(QASurfacesEndToEnd, TheLiveCallSurfaceShowsTheRecordingOnceItStarts) {
    auto session = desktop();
    ASSERT_TRUE(session);
    writeFile(session->home() + "/config.json", R"({"detection": {"watchedApps": []}})");
    QProcess& app =
        session->launch({"-setupCompletedVersion", "1"},
                        {{"CORVANE_TEST_OPEN", "live-call"},
                         {"CORVANE_TEST_URL", "corvane://record/start?source=Zoom"},
                         {"CORVANE_TEST_AUDIO_SCRIPT", CORVANE_FIXTURES_DIR "/app/microphone-only.json"}});
    ASSERT_TRUE(session->waitForLog("qa hooks: showing the live call ")) << logOf(*session).toStdString();
    ASSERT_TRUE(session->waitForWindow(app.processId(), "Calls")) << logOf(*session).toStdString();
    processEventsUntil([] { return false; }, 1'000);
    EXPECT_EQ(linesContaining(*session, "qa hooks: showing the live call "), 1)
        << "the poll stops at the first";
}

TEST(QASurfacesEndToEnd, QAModeIsOnForAnyTestVariableEvenEmptyElseForAMovedHome) {
    for (const bool testVariable : {true, false}) {
        QTemporaryDir home;
        QProcess app;
        auto environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : environment.keys())
            if (name.startsWith("CORVANE_TEST_"))
                environment.remove(name);
        environment.insert("CORVANE_HOME", home.path());
        environment.insert("XDG_RUNTIME_DIR", home.path());
        environment.insert("CORVANE_CLI", CORVANE_FIXTURES_DIR "/fake-corvane");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert(testVariable ? "CORVANE_TEST_X" : "corvane_test_x", "");
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(CORVANE_BIN_DIR "/corvane-app", {"-setupCompletedVersion", "1"});
        ASSERT_TRUE(app.waitForStarted());
        const auto log = [&] { return QString::fromUtf8(readFile(home.path() + "/logs/app.log")); };
        const QString reason = testVariable ? "qa mode: CORVANE_TEST_ variables are set, so this instance"
                                            : "qa mode: CORVANE_HOME points away from ";
        EXPECT_TRUE(processEventsUntil([&] { return log().contains(reason); }, 15'000))
            << log().toStdString();
        app.terminate();
        EXPECT_TRUE(app.waitForFinished(10'000));
    }
}

TEST(QASurfacesEndToEnd, TheToastOfACallReadsItsNotesFromItsFolder) {
    auto session = desktop();
    ASSERT_TRUE(session);
    copyFixtureCall(session->home());
    QProcess& app = session->launch({"-setupCompletedVersion", "1"},
                                    {{"CORVANE_TEST_OPEN", "toast"}, {"CORVANE_TEST_CALL", "first"}});
    QStringList names;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            names = namesShown(*session, app.processId());
            return !names.filter("Résumé review").isEmpty();
        },
        15'000))
        << names.join(", ").toStdString() << "\n"
        << logOf(*session).toStdString();
    EXPECT_TRUE(names.contains("Call Notes Ready")) << names.join(", ").toStdString();
}

TEST(QASurfacesEndToEnd, ThePanelSurfaceShowsTheMenuBarPanelInAFloatingPreview) {
    auto session = desktop();
    ASSERT_TRUE(session);
    copyFixtureCall(session->home());
    QProcess& app = session->launch({"-setupCompletedVersion", "1"}, {{"CORVANE_TEST_OPEN", "panel"}});
    ASSERT_TRUE(session->waitForLog("menu bar panel preview panel at ")) << logOf(*session).toStdString();
    QStringList names;
    EXPECT_TRUE(processEventsUntil(
        [&] {
            names = namesShown(*session, app.processId());
            return !names.filter("Résumé review").isEmpty();
        },
        10'000))
        << names.join(", ").toStdString();
    EXPECT_EQ(linesContaining(*session, "ERROR qa hooks"), 0) << logOf(*session).toStdString();
    EXPECT_EQ(linesContaining(*session, tookTheFocus), 0);
}

// The Calls list over AT-SPI: each row is named by its title and line, and its description is the
// status view's word, "Done" included, as the row data have it.
TEST(QASurfacesEndToEnd, TheCallsListTellsEachRowsStatusOverAtSpi) {
    auto session = desktop();
    ASSERT_TRUE(session);
    const auto call = [&](const QString& id, const QString& status, const QString& extra) {
        writeFile(session->home() + "/calls/" + id + "/meta.json",
                  QStringLiteral(R"({"id":"%1","source":{"name":"Slack"},"title":"%1 call",)"
                                 R"("startedAt":"2026-03-04T09:15:02Z","durationSeconds":600,)"
                                 R"("tracks":{},"status":"%2"%3})")
                      .arg(id, status, extra)
                      .toUtf8());
    };
    call("settled", "done", "");
    call("broken", "failed", R"(,"error":"ffmpeg: command not found")");
    call("unfinished", "transcribing", "");
    QProcess& app = session->launch({"-setupCompletedVersion", "1"}, {{"CORVANE_TEST_OPEN", "calls"}});
    const qint64 pid = app.processId();
    ASSERT_TRUE(session->waitForWindow(pid, "Calls")) << logOf(*session).toStdString();
    QHash<QString, QString> described;
    const std::function<void(const QJsonObject&)> collect = [&](const QJsonObject& node) {
        const QString name = node.value("name").toString();
        if (node.value("role").toString() == "list item" && name.contains(" call, "))
            described.insert(name.section(" call, ", 0, 0), node.value("description").toString());
        for (const auto& child : node.value("children").toArray())
            collect(child.toObject());
    };
    EXPECT_TRUE(processEventsUntil(
        [&] {
            described.clear();
            for (const auto& window : session->windows(pid, 14))
                collect(window.toObject());
            return described.size() == 3;
        },
        15'000))
        << namesShown(*session, pid).join(", ").toStdString();
    EXPECT_EQ(described.value("settled"), "Done");
    EXPECT_EQ(described.value("broken"), "Failed");
    EXPECT_EQ(described.value("unfinished"), "Not finished");
}
