// The settings window in the real corvane-app on a private desktop, read over AT-SPI.
#include "AppSession.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {
bool act(const AppSession& desktop, qint64 pid, const QString& role, const QString& name, const QString& what,
         QString* output = nullptr) {
    QProcess process;
    process.setProcessEnvironment(desktop.environment());
    process.start("/usr/bin/python3", {CORVANE_SOURCE_DIR "/tests/EndToEnd/atspi_act.py",
                                       QString::number(pid), "Corvane Settings", role, name, what});
    const bool ran = process.waitForFinished(10'000) && process.exitStatus() == QProcess::NormalExit &&
                     process.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return ran;
}

// A pointer click on the element, as a person would make it.
bool click(const AppSession& desktop, qint64 pid, const QString& role, const QString& name) {
    QString where;
    if (!act(desktop, pid, role, name, "where", &where))
        return false;
    const QStringList xy = where.split(' ');
    return xy.size() == 2 &&
           desktop.runOnDesktop("xdotool", {"mousemove", "--sync", xy[0], xy[1], "click", "1"});
}

// Keys typed into the settings window, as a person would.
bool type(const AppSession& desktop, const QStringList& keys) {
    return desktop.runOnDesktop(
        "xdotool", QStringList{"search", "--name", "^Corvane Settings$", "windowfocus", "--sync"} + keys);
}

// Every file under the folder that holds the text.
QStringList filesHolding(const QString& folder, const QByteArray& text) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found << path;
    }
    return found;
}

// Opens the Calls window and, with the main menu's shortcut of "Settings…" typed into it, the
// settings window; the application's process id, or none when a window did not come.
std::optional<qint64> openSettings(AppSession& desktop) {
    QProcess& app = desktop.launch({"-setupCompletedVersion", "1", "corvane://open"});
    if (!desktop.waitForWindow(app.processId(), "Calls") ||
        !desktop.runOnDesktop(
            "xdotool", {"search", "--name", "^Calls$", "windowfocus", "--sync", "key", "ctrl+comma"}) ||
        !desktop.waitForWindow(app.processId(), "Corvane Settings"))
        return std::nullopt;
    return app.processId();
}
} // namespace

TEST(SettingsEndToEnd, OpensFromTheCallsWindowWithItsFiveTabsAndLeavesConfigUntouched) {
    QString whyNot;
    auto desktop = AppSession::start({}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    const QByteArray config = R"({"ownerName": "Ana"})";
    writeFile(desktop->home() + "/config.json", config);
    const auto pid = openSettings(*desktop);
    ASSERT_TRUE(pid) << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(desktop->waitForLog("window opened: Corvane Settings"));

    QStringList tabs, fields;
    for (const auto& window : desktop->windows(*pid)) {
        if (window.toObject().value("name").toString() != "Corvane Settings")
            continue;
        tabs += namesWithRole(window.toObject(), "page tab");
        fields += namesWithRole(window.toObject(), "text");
    }
    EXPECT_EQ(tabs, (QStringList{"General", "Calls", "Transcription", "Summary", "Storage"}));
    EXPECT_TRUE(fields.contains("Your name")) << fields.join(", ").toStdString();

    ASSERT_TRUE(desktop->closeWindow("Corvane Settings"));
    ASSERT_TRUE(desktop->waitForLog("window closed: Corvane Settings"));
    EXPECT_EQ(readFile(desktop->home() + "/config.json"), config) << "closing untouched writes nothing";
}

TEST(SettingsEndToEnd, AnAnthropicKeyTypedIntoTheSummaryTabStaysInMemory) {
    QString whyNot;
    auto desktop = AppSession::start({}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    writeFile(desktop->home() + "/config.json", "{}");
    const auto opened = openSettings(*desktop);
    ASSERT_TRUE(opened) << desktop->logLines().join('\n').toStdString();
    const qint64 pid = *opened;

    ASSERT_TRUE(act(*desktop, pid, "page tab", "Summary", "press"));
    ASSERT_TRUE(processEventsUntil([&] { return click(*desktop, pid, "combo box", "Written by"); }, 5'000));
    // The open list: its typed letters reach the entry, Return picks it.
    ASSERT_TRUE(type(*desktop, {"type", "Anthropic"}));
    ASSERT_TRUE(type(*desktop, {"key", "Return"}));
    const auto summary = [&] {
        return QJsonDocument::fromJson(readFile(desktop->home() + "/config.json"))
            .object()
            .value("summary")
            .toObject();
    };
    ASSERT_TRUE(processEventsUntil([&] { return summary().value("backend") == "anthropic-api"; }, 15'000))
        << readFile(desktop->home() + "/config.json").toStdString();
    EXPECT_EQ(summary().value("apiKeyEnv"), "ANTHROPIC_API_KEY");

    const QByteArray secret = "sk-e2e-secret-4711";
    ASSERT_TRUE(processEventsUntil([&] { return click(*desktop, pid, "password text", "API key"); }, 10'000));
    ASSERT_TRUE(type(*desktop, {"type", QString::fromLatin1(secret)}));
    ASSERT_TRUE(act(*desktop, pid, "push button", "Save", "press"));
    EXPECT_TRUE(desktop->waitForLog("qa mode: kept the summary API key for ANTHROPIC_API_KEY in memory"));
    EXPECT_EQ(filesHolding(desktop->home(), secret), QStringList{});
}

TEST(SettingsEndToEnd, TheLoginItemAndTheSetupStatusRowsStandInTheirTabs) {
    const QString doctor = R"({"doctor": {"lines": [
        "{\"event\": \"check\", \"name\": \"whisper-cli\", \"ok\": true}",
        "{\"event\": \"check\", \"name\": \"ggml-large-v3-turbo.bin\", \"ok\": false}"]}})";
    QString whyNot;
    auto desktop = AppSession::start({.environment = {{"FAKE_SCENARIO", doctor}}}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    writeFile(desktop->home() + "/config.json", "{}");
    const auto opened = openSettings(*desktop);
    ASSERT_TRUE(opened) << desktop->logLines().join('\n').toStdString();
    const qint64 pid = *opened;
    const auto named = [&](const QString& role) {
        QStringList names;
        for (const auto& window : desktop->windows(pid, 30))
            if (window.toObject().value("name").toString() == "Corvane Settings")
                names += namesWithRole(window.toObject(), role);
        return names;
    };

    ASSERT_TRUE(act(*desktop, pid, "page tab", "General", "press"));
    EXPECT_TRUE(
        processEventsUntil([&] { return named("check box").contains("Open Corvane at login"); }, 10'000))
        << named("check box").join(", ").toStdString();
    EXPECT_TRUE(act(*desktop, pid, "push button", "Allow Notifications…", "press"));

    ASSERT_TRUE(act(*desktop, pid, "page tab", "Transcription", "press"));
    EXPECT_TRUE(processEventsUntil([&] { return named("push button").contains("Download"); }, 15'000))
        << named("push button").join(", ").toStdString() << "\n"
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(named("push button").contains("Check Again"));
    EXPECT_TRUE(named("panel").contains("Setup status")) << named("panel").join(", ").toStdString();
}
