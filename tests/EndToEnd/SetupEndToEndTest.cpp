// corvane-app before setup on a private desktop: the "Welcome to Corvane" window opens by itself,
// the QA check runs the last page's two-track test, "Done" pressed over AT-SPI completes setup
// with a recovery sweep, the last page's login item and setup status rows are read and pressed
// over AT-SPI, the first page's demo holds the phase the QA harness asks for, and an owner walks
// setup to its end with the keyboard at double text on a small laptop's screen.
#include "AppSession.h"
#include "PulseServer.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {
bool contains(const QJsonValue& node, const QString& text) {
    const QJsonObject object = node.toObject();
    if (object.value("showing").toBool() &&
        (object.value("name").toString() == text || object.value("text").toString() == text))
        return true;
    for (const auto& child : object.value("children").toArray())
        if (contains(child, text))
            return true;
    return false;
}

// The first showing element with the role and the name, or a null value.
QJsonObject element(const QJsonValue& node, const QString& role, const QString& name) {
    const QJsonObject object = node.toObject();
    if (object.value("showing").toBool() && object.value("role").toString() == role &&
        object.value("name").toString() == name)
        return object;
    for (const auto& child : object.value("children").toArray())
        if (const QJsonObject found = element(child, role, name); !found.isEmpty())
            return found;
    return {};
}

bool waitForElement(const AppSession& desktop, qint64 pid, const QString& role, const QString& name) {
    return processEventsUntil(
        [&] {
            for (const auto& window : desktop.windows(pid, 30))
                if (!element(window, role, name).isEmpty())
                    return true;
            return false;
        },
        20'000);
}

// Does the element's first action over AT-SPI, as a screen reader's user would.
bool act(const AppSession& desktop, qint64 pid, const QString& role, const QString& name) {
    QProcess process;
    process.setProcessEnvironment(desktop.environment());
    process.start("/usr/bin/python3", {CORVANE_SOURCE_DIR "/tests/EndToEnd/atspi_act.py",
                                       QString::number(pid), "Welcome to Corvane", role, name, "press"});
    return process.waitForFinished(10'000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool waitForText(const AppSession& desktop, qint64 pid, const QString& text) {
    return processEventsUntil(
        [&] {
            for (const auto& window : desktop.windows(pid, 30))
                if (contains(window, text))
                    return true;
            return false;
        },
        20'000);
}
} // namespace

TEST(SetupEndToEnd, TheWelcomeWindowOpensOnItsFirstPage) {
    QString whyNot;
    auto desktop = AppSession::start({}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    writeFile(desktop->home() + "/config.json", "{}");
    QProcess& app = desktop->launch({"-setupCompletedVersion", "0"});
    ASSERT_TRUE(desktop->waitForWindow(app.processId(), "Welcome to Corvane"))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(waitForText(*desktop, app.processId(), "Corvane lives in your system tray."));
    EXPECT_TRUE(waitForText(*desktop, app.processId(), "Step 1 of 4"));
}

TEST(SetupEndToEnd, TheQACheckTestsBothTracksAndDoneCompletesSetupWithARecoverySweep) {
    QString whyNot;
    auto desktop = AppSession::start({.environment = {{"CORVANE_TEST_SETUP_PAGE", "4"},
                                                      {"CORVANE_TEST_SETUP_CHECK_AFTER", "1"},
                                                      {"CORVANE_TEST_AUDIO_CHECK", "both"}}},
                                     &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    writeFile(desktop->home() + "/config.json", "{}");
    QProcess& app = desktop->launch({"-setupCompletedVersion", "0"});
    ASSERT_TRUE(desktop->waitForWindow(app.processId(), "Welcome to Corvane"))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(desktop->waitForLog("qa hooks: running the audio check of setup page 4"))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(waitForText(*desktop, app.processId(), "Both tracks are working."));

    const auto sweeps = [&] { return readFile(desktop->home() + "/journal.jsonl").count("--finalize-only"); };
    const int before = sweeps();
    ASSERT_TRUE(desktop->press(app.processId(), "Done"));
    EXPECT_TRUE(processEventsUntil([&] { return sweeps() > before; }, 15'000))
        << readFile(desktop->home() + "/journal.jsonl").toStdString();
    EXPECT_TRUE(processEventsUntil(
        [&] {
            for (const auto& window : desktop->windows(app.processId(), 0))
                if (window.toObject().value("name").toString() == "Welcome to Corvane" &&
                    window.toObject().value("showing").toBool())
                    return false;
            return true;
        },
        15'000));
    // No tray host on the bus: without the Calls window nothing would be left to open Corvane from.
    EXPECT_TRUE(desktop->waitForWindow(app.processId(), "Calls"))
        << desktop->logLines().join('\n').toStdString();
}

TEST(SetupEndToEnd, WithATrayIconDoneLeavesCorvaneInTheTray) {
    QString whyNot;
    auto desktop =
        AppSession::start({.trayWatcher = true, .environment = {{"CORVANE_TEST_SETUP_PAGE", "4"}}}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    writeFile(desktop->home() + "/config.json", "{}");
    QProcess& app = desktop->launch({"-setupCompletedVersion", "0"});
    ASSERT_TRUE(desktop->waitForWindow(app.processId(), "Welcome to Corvane"))
        << desktop->logLines().join('\n').toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return !desktop->trayItems().isEmpty(); }, 20'000));
    ASSERT_TRUE(processEventsUntil([&] { return desktop->press(app.processId(), "Done"); }, 15'000));
    ASSERT_TRUE(desktop->waitForLog("window closed: Welcome to Corvane"))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(desktop->logLines().filter("window opened: Calls").isEmpty()) << "the tray's icon leads on";
}

TEST(SetupEndToEnd, TheLastPageShowsTheLoginItemAndTheSetupStatusRowsOverAtSpi) {
    const QString doctor = R"({"doctor": {"lines": [
        "{\"event\": \"check\", \"name\": \"whisper-cli\", \"ok\": true}",
        "{\"event\": \"check\", \"name\": \"ffmpeg\", \"ok\": false}",
        "{\"event\": \"check\", \"name\": \"claude\", \"ok\": false}"]}})";
    QString whyNot;
    auto desktop = AppSession::start({.environment = {{"CORVANE_TEST_SETUP_PAGE", "4"},
                                                      {"CORVANE_TEST_LOGIN_ITEM", "requires-approval"},
                                                      {"FAKE_SCENARIO", doctor}}},
                                     &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    writeFile(desktop->home() + "/config.json", "{}");
    QProcess& app = desktop->launch({"-setupCompletedVersion", "0"});
    const qint64 pid = app.processId();
    ASSERT_TRUE(desktop->waitForWindow(pid, "Welcome to Corvane"))
        << desktop->logLines().join('\n').toStdString();

    EXPECT_TRUE(waitForElement(*desktop, pid, "check box", "Open Corvane at login"));
    EXPECT_TRUE(waitForText(*desktop, pid, "Waiting for approval in Settings"));
    EXPECT_TRUE(waitForElement(*desktop, pid, "push button", "Approve in Login Items…"));
    ASSERT_TRUE(waitForText(*desktop, pid, "Audio conversion: ffmpeg"))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(waitForText(*desktop, pid, "Transcription engine"));
    EXPECT_TRUE(waitForElement(*desktop, pid, "push button", "Check Again"));

    ASSERT_TRUE(act(*desktop, pid, "push button", "Copy Command"));
    EXPECT_TRUE(desktop->waitForLog("qa mode: copied the install command to a private pasteboard"));
    // Waiting for approval reads on: the toggle turns it off, which a QA instance only pretends.
    ASSERT_TRUE(act(*desktop, pid, "check box", "Open Corvane at login"));
    EXPECT_TRUE(desktop->waitForLog(
        "qa mode: refused to unregister the login item, because it would change the owner's Login Items"));

    // Claude Code is missing: the summary account's choice, whose key opens Settings on its Summary tab.
    ASSERT_TRUE(act(*desktop, pid, "push button", "Use an API Key…"));
    ASSERT_TRUE(desktop->waitForWindow(pid, "Corvane Settings"));
    EXPECT_TRUE(waitForText(*desktop, pid, "Written by"));
}

TEST(SetupEndToEnd, TheDemoHoldsThePhaseTheHarnessAsksFor) {
    QString whyNot;
    auto desktop = AppSession::start({.environment = {{"CORVANE_TEST_DEMO_PHASE", "recording"}}}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    writeFile(desktop->home() + "/config.json", "{}");
    QProcess& app = desktop->launch({"-setupCompletedVersion", "0"});
    ASSERT_TRUE(desktop->waitForWindow(app.processId(), "Welcome to Corvane"))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(desktop->waitForLog("qa hooks: holding the setup demo at recording"));
    EXPECT_TRUE(waitForElement(*desktop, app.processId(), "push button",
                               "Demo of a call being recorded and summarized"));
}

namespace {
QRect rectOf(const QJsonValue& value) {
    const QJsonArray box = value.toArray();
    return QRect(box.at(0).toInt(), box.at(1).toInt(), box.at(2).toInt(), box.at(3).toInt());
}

// The window's place, its focused element and the named buttons, as atspi_focus.py reads them.
QJsonObject focusOf(const AppSession& desktop, qint64 pid, const QString& window,
                    const QStringList& buttons) {
    QProcess process;
    process.setProcessEnvironment(desktop.environment());
    process.start("/usr/bin/python3", QStringList{CORVANE_SOURCE_DIR "/tests/EndToEnd/atspi_focus.py",
                                                  QString::number(pid), window} +
                                          buttons);
    if (!process.waitForFinished(10'000) || process.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}
} // namespace

TEST(SetupKeyboardEndToEnd, AtDoubleTextOnASmallLaptopEveryPageKeepsItsButtonInViewAndTabReachesIt) {
    auto server = PulseServer::start(SoundServerKind::pulseAudio);
    if (!server)
        GTEST_SKIP() << server.error().toStdString();
    const QSize screen(1366, 768);
    QString whyNot;
    auto desktop = AppSession::start(
        {.environment = {}, .qaMode = false, .windowManager = true, .screen = screen}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    writeFile(desktop->home() + "/config.json", "{}");
    QProcess& app = desktop->launch({"-setupCompletedVersion", "0", "-textScale", "2"},
                                    {{"PULSE_SERVER", (*server)->address()}});
    const qint64 pid = app.processId();
    const QString title = QStringLiteral("Welcome to Corvane");
    ASSERT_TRUE(desktop->waitForWindow(pid, title)) << desktop->logLines().join('\n').toStdString();
    const QStringList primaries{"Continue", "Continue Anyway", "Check Again", "Done"};
    const auto key = [&](const QString& keys) { return desktop->runOnDesktop("xdotool", {"key", keys}); };

    const auto shows = [&](const QString& name) { return desktop->shownNames(pid, title).contains(name); };
    for (int page = 1; page <= 4; ++page) {
        const QString step = QStringLiteral("Step %1 of 4").arg(page);
        ASSERT_TRUE(processEventsUntil([&] { return shows(step); }, 20'000))
            << step.toStdString() << ": " << desktop->shownNames(pid, title).join(" | ").toStdString();
        // A check may still be running: its button waits, and a first press may check again.
        bool left = false;
        for (int attempt = 0; attempt < 3 && !left; ++attempt) {
            QJsonObject read;
            QString primary;
            ASSERT_TRUE(processEventsUntil(
                [&] {
                    read = focusOf(*desktop, pid, title, primaries);
                    const QJsonObject buttons = read.value("buttons").toObject();
                    for (const QString& name : primaries)
                        if (buttons.contains(name))
                            primary = name;
                    return !primary.isEmpty();
                },
                20'000))
                << step.toStdString() << ": " << QJsonDocument(read).toJson().toStdString();
            const QRect window = rectOf(read.value("window"));
            const QRect button = rectOf(read.value("buttons").toObject().value(primary));
            EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(window)) << step.toStdString();
            EXPECT_TRUE(window.contains(button)) << step.toStdString() << " " << primary.toStdString();
            EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(button)) << step.toStdString();

            // Tab until the button has the focus, then Space presses it.
            bool focused = false;
            for (int stop = 0; stop < 40 && !focused; ++stop) {
                const QJsonObject element = focusOf(*desktop, pid, title, {}).value("focused").toObject();
                focused = element.value("role").toString() == "push button" &&
                          primaries.contains(element.value("name").toString());
                if (!focused) {
                    ASSERT_TRUE(key("Tab"));
                }
            }
            ASSERT_TRUE(focused) << step.toStdString() << ": Tab never reached " << primary.toStdString();
            ASSERT_TRUE(key("space"));
            left = processEventsUntil([&] { return !shows(step); }, 8'000);
        }
        EXPECT_TRUE(left) << step.toStdString() << ": "
                          << desktop->shownNames(pid, title).join(" | ").toStdString();
    }
    EXPECT_TRUE(desktop->waitForLog("window closed: " + title))
        << desktop->logLines().join('\n').toStdString();
}
