// corvane-app on a private desktop (Xvfb, a private session bus, AT-SPI): one running instance
// per home that takes later launches' links and reopens, its windows, its menu and its tray.
#include "AppSession.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace corvane;
using namespace corvane::test;

namespace {
const std::map<QString, QString> microphoneScript{
    {"CORVANE_TEST_AUDIO_SCRIPT", CORVANE_FIXTURES_DIR "/app/microphone-only.json"}};

std::unique_ptr<AppSession> session(const AppSession::Options& options = {}) {
    QString whyNot;
    auto made = AppSession::start(options, &whyNot);
    EXPECT_TRUE(made) << whyNot.toStdString();
    if (made && options.qaMode)
        writeFile(made->home() + "/config.json", "{}");
    return made;
}

int count(const QStringList& lines, const QString& text) {
    return int(lines.filter(text).size());
}

QStringList callFolders(const QString& home) {
    return QDir(home + "/calls").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}
} // namespace

TEST(AppShellEndToEnd, LaterLaunchesReachTheRunningInstanceAndClosingEveryWindowKeepsItRunning) {
    auto desktop = session(
        {.environment = {{"CORVANE_TEST_REOPEN_AFTER", "0.2"}, {"CORVANE_TEST_DUMP_MENU_AFTER", "1"}}});
    ASSERT_TRUE(desktop);
    QProcess& first = desktop->launch({"-setupCompletedVersion", "1"}, microphoneScript);
    ASSERT_TRUE(desktop->waitForWindow(first.processId(), "Calls"))
        << desktop->logLines().join('\n').toStdString();
    ASSERT_TRUE(desktop->waitForLog("qa menu: Help > Terms of Service"));
    EXPECT_EQ(count(desktop->logLines(), "INFO qa menu: Corvane > Quit Corvane [Ctrl+Q]"), 1);
    EXPECT_EQ(count(desktop->logLines(), "INFO qa menu: dumping 6 top level menus"), 1);

    ASSERT_TRUE(desktop->closeWindow("Calls"));
    ASSERT_TRUE(desktop->waitForLog("window closed: Calls, 0 still open"));
    for (const auto& window : desktop->windows(first.processId()))
        EXPECT_FALSE(window.toObject().value("showing").toBool())
            << window.toObject().value("name").toString().toStdString();

    // A link opened from the desktop: the later launch hands it over and exits at once.
    EXPECT_EQ(desktop->run({"corvane://record/start?source=Zoom"}, {{"DESKTOP_STARTUP_ID", "test_TIME5"}}),
              0);
    ASSERT_TRUE(desktop->waitForLog("a link from a second launch starts a recording named \"Zoom\""));
    ASSERT_TRUE(processEventsUntil([&] { return callFolders(desktop->home()).size() == 1; }, 15'000));
    // A plain launch brings the Calls window back.
    EXPECT_EQ(desktop->run({}), 0);
    EXPECT_TRUE(desktop->waitForWindow(first.processId(), "Calls"));
    EXPECT_EQ(first.state(), QProcess::Running);

    const QStringList lines = desktop->logLines();
    EXPECT_EQ(count(lines, "Corvane started"), 1) << "no second model on the same home";
    EXPECT_EQ(count(lines, "INFO opened corvane://record/start?source=Zoom"), 1);
    EXPECT_EQ(count(lines, "INFO handed 1 links to the running instance"), 1);
    EXPECT_EQ(count(lines, "INFO asked the running instance to open the Calls window"), 1);

    // Several links in one launch reach the model in their order.
    EXPECT_EQ(desktop->run({"corvane://call/none", "-setupCompletedVersion", "1", "corvane://record/stop",
                            "corvane://settings"}),
              0);
    ASSERT_TRUE(desktop->waitForLog("INFO opened corvane://settings"));
    const QStringList opened = desktop->logLines().filter("INFO opened corvane://");
    EXPECT_EQ(opened.mid(opened.size() - 3),
              (QStringList{"INFO opened corvane://call/none", "INFO opened corvane://record/stop",
                           "INFO opened corvane://settings"}));
    EXPECT_EQ(count(desktop->logLines(), "INFO handed 3 links to the running instance"), 1);
}

TEST(AppShellEndToEnd, TheMenuSaysStopRecordingAndQuitDuringARecording) {
    auto desktop = session({.environment = {{"CORVANE_TEST_URL", "corvane://record/start?source=Zoom"},
                                            {"CORVANE_TEST_REOPEN_AFTER", "0.2"},
                                            {"CORVANE_TEST_DUMP_MENU_AFTER", "4"}}});
    ASSERT_TRUE(desktop);
    desktop->launch({"-setupCompletedVersion", "1"}, microphoneScript);
    ASSERT_TRUE(desktop->waitForLog("qa menu: Help > Terms of Service"))
        << desktop->logLines().join('\n').toStdString();
    const QStringList lines = desktop->logLines();
    EXPECT_EQ(count(lines, "INFO qa menu: Corvane > Stop Recording and Quit [Ctrl+Q]"), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(count(lines, "INFO qa menu: Call > Stop Recording (disabled)"), 0);
    EXPECT_EQ(count(lines, "INFO qa menu: Call > Stop Recording"), 1);
}

TEST(AppShellEndToEnd, LaunchesTogetherGiveOneInstanceAndAKilledOneIsTakenOver) {
    auto desktop = session();
    ASSERT_TRUE(desktop);
    QProcess& a = desktop->launch({"-setupCompletedVersion", "1"});
    QProcess& b = desktop->launch({"-setupCompletedVersion", "1"});
    ASSERT_TRUE(processEventsUntil(
        [&] { return a.state() == QProcess::NotRunning || b.state() == QProcess::NotRunning; }, 15'000));
    QProcess& handedOver = a.state() == QProcess::NotRunning ? a : b;
    QProcess& running = &handedOver == &a ? b : a;
    EXPECT_EQ(handedOver.exitCode(), 0);
    ASSERT_TRUE(desktop->waitForLog("Corvane started"));
    EXPECT_EQ(count(desktop->logLines(), "INFO asked the running instance to open the Calls window"), 1);
    EXPECT_EQ(running.state(), QProcess::Running);

    // kill -9 leaves the socket behind; the next launch takes it over.
    ::kill(pid_t(running.processId()), SIGKILL);
    running.waitForFinished(5000);
    QProcess& next = desktop->launch({"-setupCompletedVersion", "1"});
    ASSERT_TRUE(
        processEventsUntil([&] { return count(desktop->logLines(), "Corvane started") == 2; }, 15'000));
    EXPECT_EQ(desktop->run({}), 0);
    EXPECT_TRUE(desktop->waitForWindow(next.processId(), "Calls"));
}

TEST(AppShellEndToEnd, TheTrayItemRegistersWithItsMenu) {
    auto desktop = session({.trayWatcher = true, .environment = {}});
    ASSERT_TRUE(desktop);
    desktop->launch({"-setupCompletedVersion", "1"});
    ASSERT_TRUE(processEventsUntil([&] { return !desktop->trayItems().isEmpty(); }, 20'000))
        << desktop->logLines().join('\n').toStdString();
    QStringList menu;
    for (const auto& entry : desktop->trayItems().first().toObject().value("menu").toArray()) {
        if (entry.isString()) {
            menu << entry.toString();
            continue;
        }
        const auto item = entry.toObject();
        menu << item.value("label").toString() + (item.value("enabled").toBool() ? "" : " (disabled)");
    }
    EXPECT_EQ(menu, (QStringList{"Show Calls", "Stop Recording (disabled)", "Settings…", "Run Setup Again…",
                                 "---", "Quit Corvane"}));
    EXPECT_EQ(count(desktop->logLines(), "no system tray"), 0);
}

TEST(AppShellEndToEnd, AnOwnersFirstStartRegistersLinksOnceAndWithoutATrayShowsCalls) {
    auto desktop = session({.environment = {}, .qaMode = false});
    ASSERT_TRUE(desktop);
    const QString entry = desktop->userFolder() + "/.local/share/applications/corvane.desktop";
    const QString mimeApps = desktop->userFolder() + "/.config/mimeapps.list";
    for (int start = 0; start < 2; ++start) {
        QProcess& app = desktop->launch({"--simulated-audio", "-setupCompletedVersion", "1"});
        ASSERT_TRUE(desktop->waitForWindow(app.processId(), "Calls"))
            << desktop->logLines().join('\n').toStdString();
        app.terminate();
        ASSERT_TRUE(app.waitForFinished(15'000));
    }
    const QString program = QFileInfo(CORVANE_BIN_DIR "/corvane-app").canonicalFilePath();
    EXPECT_EQ(count(desktop->logLines(), "INFO registered corvane:// links for " + program), 1)
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(readFile(entry).contains("Exec=\"" + program.toUtf8() + "\" %u"));
    EXPECT_EQ(readFile(mimeApps), "[Default Applications]\nx-scheme-handler/corvane=corvane.desktop;\n");
    QProcess validate;
    validate.start("desktop-file-validate", {entry});
    ASSERT_TRUE(validate.waitForFinished(10'000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
}

TEST(AppShellEndToEnd, WithTheTrayIconTurnedOffAPlainLaunchShowsCallsAndTheLoginItemsStaysQuiet) {
    auto desktop = session({.trayWatcher = true, .environment = {}, .qaMode = false});
    ASSERT_TRUE(desktop);
    // The login item's launch: quiet, whatever the tray shows.
    QProcess& quiet = desktop->launch(
        {"--simulated-audio", "--autostart", "-setupCompletedVersion", "1", "-showMenuBar", "false"});
    ASSERT_TRUE(desktop->waitForLog("Corvane started")) << desktop->logLines().join('\n').toStdString();
    // Long after the launch's own windows would have opened.
    ASSERT_TRUE(desktop->waitForLog("corvane recover --finalize-only --json exited"))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(desktop->logLines().filter("window opened: Calls").isEmpty());
    quiet.terminate();
    ASSERT_TRUE(quiet.waitForFinished(15'000));

    QProcess& app =
        desktop->launch({"--simulated-audio", "-setupCompletedVersion", "1", "-showMenuBar", "false"});
    EXPECT_TRUE(desktop->waitForWindow(app.processId(), "Calls"))
        << "a tray host, but no icon in it: " << desktop->logLines().join('\n').toStdString();
}

TEST(AppShellEndToEnd, InstallingPutsTheEntryTheIconAndTheReadmeInThePrefix) {
    QTemporaryDir prefix;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start("cmake", {"--install", CORVANE_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60'000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    const QString entry = prefix.filePath("share/applications/corvane.desktop");
    const QByteArray text = readFile(entry);
    EXPECT_TRUE(text.contains("MimeType=x-scheme-handler/corvane;"));
    EXPECT_TRUE(text.contains("Exec=\"" + prefix.filePath("bin").toUtf8() + "/corvane-app\" %u"))
        << text.toStdString();
    EXPECT_TRUE(QFileInfo(prefix.filePath("share/icons/hicolor/scalable/apps/corvane.svg")).isFile());
    EXPECT_TRUE(QFileInfo(prefix.filePath("share/doc/corvane/README.md")).isFile());
    EXPECT_TRUE(QFileInfo(prefix.filePath("bin/corvane-app")).isExecutable());
    QProcess validate;
    validate.start("desktop-file-validate", {entry});
    ASSERT_TRUE(validate.waitForFinished(10'000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
}

TEST(AppShellEndToEnd, BeforeSetupTheWelcomeWindowOpensAtLaunchAndOnlyOnce) {
    auto desktop = session();
    ASSERT_TRUE(desktop);
    QProcess& app = desktop->launch({});
    ASSERT_TRUE(desktop->waitForWindow(app.processId(), "Welcome to Corvane"))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_EQ(desktop->run({"corvane://settings"}), 0);
    EXPECT_TRUE(desktop->waitForWindow(app.processId(), "Calls"));
    const QStringList lines = desktop->logLines();
    EXPECT_EQ(count(lines, "INFO window opened: Welcome to Corvane"), 1);
    EXPECT_EQ(count(lines, "INFO window opened: Calls"), 1);
}

TEST(AppShellEndToEnd, ASocketFolderThatIsNotPrivatelyOursStopsTheLaunch) {
    auto desktop = session();
    ASSERT_TRUE(desktop);
    QTemporaryDir runtime, elsewhere;
    // A link planted where the private folder belongs.
    ASSERT_TRUE(QFile::link(elsewhere.path(), runtime.filePath("corvane")));
    EXPECT_EQ(desktop->run({}, {{"XDG_RUNTIME_DIR", runtime.path()}}), 1);
    const QStringList lines = desktop->logLines();
    EXPECT_EQ(count(lines, "ERROR cannot tell whether Corvane is already running: "), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(count(lines, "Corvane started"), 0);
}
