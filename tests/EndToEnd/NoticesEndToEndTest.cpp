// The notices of the real corvane-app on a private desktop: the call prompt as an in-app card read
// over AT-SPI, and its desktop notification through the session's notification server.
#include "AppSession.h"
#include "NotificationServerMock.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {
const QString promptTitle = QStringLiteral("Call detected in Zoom");

// Zoom watched; asked about (a prompt) unless autoRecord.
void writeConfig(const QString& home, bool autoRecord = false) {
    writeFile(home + "/config.json", QString(R"({"detection": {"watchedApps": [
        {"name": "Zoom", "bundlePrefix": "us.zoom.xos", "enabled": true, "autoRecord": %1}],
        "startDebounceSeconds": 1, "endGraceSeconds": 1}})")
                                         .arg(autoRecord ? "true" : "false")
                                         .toUtf8());
}

// Every element under the node as "role name", depth first.
void collect(const QJsonObject& node, QStringList& elements, QMap<QString, QString>* descriptions = nullptr) {
    const QString element = node.value("role").toString() + " " + node.value("name").toString();
    elements << element;
    if (descriptions && node.contains("description"))
        descriptions->insert(element, node.value("description").toString());
    for (const auto& child : node.value("children").toArray())
        collect(child.toObject(), elements, descriptions);
}

// The showing window with the name, as read over AT-SPI; empty when there is none.
QJsonObject window(const AppSession& desktop, qint64 pid, const QString& name) {
    for (const auto& entry : desktop.windows(pid, 10)) {
        const QJsonObject object = entry.toObject();
        if (object.value("name").toString() == name && object.value("showing").toBool())
            return object;
    }
    return {};
}

// The Notify calls whose summary is the text, and the id the server answered each with.
QList<std::pair<uint, QVariantList>> notified(const NotificationServerMock& server, const QString& summary) {
    QList<std::pair<uint, QVariantList>> found;
    uint next = 1;
    for (const QVariantList& call : server.calls("Notify")) {
        const uint replaces = call.value(1).toUInt();
        const uint id = replaces ? replaces : next++;
        if (call.value(3).toString() == summary)
            found << std::pair{id, call};
    }
    return found;
}
} // namespace

TEST(NoticesEndToEnd, ACallPromptIsACardWhoseButtonsDecide) {
    QString whyNot;
    auto desktop = AppSession::start({}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    writeConfig(desktop->home());
    QProcess& app =
        desktop->launch({"-setupCompletedVersion", "1"},
                        {{"CORVANE_TEST_AUDIO_SCRIPT", CORVANE_FIXTURES_DIR "/app/long-zoom-call.json"}});
    const qint64 pid = app.processId();

    QJsonObject card;
    ASSERT_TRUE(
        processEventsUntil([&] { return !(card = window(*desktop, pid, promptTitle)).isEmpty(); }, 30'000))
        << desktop->logLines().join('\n').toStdString();
    QStringList elements;
    QMap<QString, QString> descriptions;
    collect(card, elements, &descriptions);
    EXPECT_TRUE(elements.contains("push button Take Notes")) << elements.join('\n').toStdString();
    EXPECT_TRUE(elements.contains("push button Not Now")) << elements.join('\n').toStdString();
    EXPECT_TRUE(elements.contains("check box Always take notes on Zoom calls"))
        << elements.join('\n').toStdString();
    EXPECT_EQ(descriptions.value("push button Take Notes"), "Starts recording this call");
    const QString text = "label " + promptTitle + ", Take notes for this call?";
    ASSERT_TRUE(elements.contains(text)) << elements.join('\n').toStdString();
    EXPECT_TRUE(descriptions.value(text).startsWith("Closes in ")) << descriptions.value(text).toStdString();

    ASSERT_TRUE(desktop->press(pid, "Take Notes"));
    EXPECT_TRUE(desktop->waitForLog("prompt for Zoom: record"))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(desktop->waitForLog("INFO recording ")) << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return window(*desktop, pid, promptTitle).isEmpty(); }, 10'000));
}

namespace {
// A private desktop with python3-dbusmock's notification server on its session bus.
class NoticesServerEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        QString whyNot;
        desktop = AppSession::start({}, &whyNot);
        ASSERT_TRUE(desktop) << whyNot.toStdString();
        if (dbusmockIsMissing())
            GTEST_SKIP() << "python3-dbusmock is not installed";
        notifications = std::make_unique<NotificationServerMock>("body actions", desktop->busAddress());
        ASSERT_TRUE(notifications->isReady());
    }
    std::unique_ptr<AppSession> desktop;
    std::unique_ptr<NotificationServerMock> notifications;
};
} // namespace

TEST_F(NoticesServerEndToEnd, ThePromptGoesWithItsActionsAndOnlyTheServersOwnSignalsDecide) {
    const NotificationServerMock& server = *notifications;
    writeConfig(desktop->home());
    // Without a shortcut the prompt is mirrored as a desktop notification.
    QProcess& app =
        desktop->launch({"-setupCompletedVersion", "1", "-shortcut", "off"},
                        {{"CORVANE_TEST_NOTIFICATIONS", "session"},
                         {"CORVANE_TEST_AUDIO_SCRIPT", CORVANE_FIXTURES_DIR "/app/long-zoom-call.json"}});
    const qint64 pid = app.processId();

    QList<std::pair<uint, QVariantList>> prompts;
    ASSERT_TRUE(processEventsUntil(
        [&] { return !(prompts = notified(server, "Call Detected in Zoom")).isEmpty(); }, 30'000))
        << desktop->logLines().join('\n').toStdString();
    const auto& [id, notify] = prompts.first();
    EXPECT_EQ(notify.value(0).toString(), "Corvane");
    EXPECT_EQ(notify.value(2).toString(), "corvane");
    EXPECT_EQ(notify.value(4).toString(), "Take notes for this call?");
    EXPECT_EQ(notify.value(5).toStringList(),
              (QStringList{"default", "", "corvane.take.notes", "Take Notes", "corvane.not.now", "Not Now"}));
    EXPECT_EQ(qdbus_cast<QVariantMap>(notify.value(6)).value("desktop-entry").toString(), "corvane");
    // The in-app card shows as well.
    ASSERT_TRUE(processEventsUntil([&] { return !window(*desktop, pid, promptTitle).isEmpty(); }, 15'000));

    // Another process on the bus cannot answer for the server. The server's click that follows
    // reaches the application after it, so once the Calls window opens the foreign signal is handled.
    ASSERT_FALSE(desktop->waitForWindow(pid, "Calls", 0)) << "no Calls window before the click";
    server.otherInvokes(id, "corvane.not.now");
    server.serverInvokes(id, "default");
    EXPECT_TRUE(desktop->waitForWindow(pid, "Calls"));
    EXPECT_FALSE(window(*desktop, pid, promptTitle).isEmpty()) << "a foreign signal decides nothing";
    EXPECT_TRUE(server.calls("CloseNotification").isEmpty());

    // The server's own Not Now declines: the card leaves and the notification is closed.
    server.serverInvokes(id, "corvane.not.now");
    EXPECT_TRUE(processEventsUntil([&] { return window(*desktop, pid, promptTitle).isEmpty(); }, 15'000));
    EXPECT_TRUE(processEventsUntil([&] { return !server.calls("CloseNotification").isEmpty(); }, 10'000));
    EXPECT_EQ(server.calls("CloseNotification").value(0).value(0).toUInt(), id);
    EXPECT_TRUE(desktop->logLines().filter("INFO recording ").isEmpty()) << "declined, nothing records";
}

namespace {
// The one call folder's id, once there is exactly one.
QString onlyCall(const QString& home) {
    const QStringList calls = QDir(home + "/calls").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return calls.size() == 1 ? calls[0] : QString();
}
} // namespace

TEST_F(NoticesServerEndToEnd, ProcessedNotesBecomeANotificationWithCopySummaryAndAToast) {
    const NotificationServerMock& server = *notifications;
    const QString home = desktop->home();
    writeConfig(home, true);
    // The tool's processing runs until the test has written the notes it would have written.
    QProcess& app =
        desktop->launch({"-setupCompletedVersion", "1"},
                        {{"CORVANE_TEST_NOTIFICATIONS", "session"},
                         {"FAKE_SCENARIO", R"({"process": {"hang": true}})"},
                         {"CORVANE_TEST_AUDIO_SCRIPT", CORVANE_FIXTURES_DIR "/app/zoom-call.json"}});
    const qint64 pid = app.processId();

    QString id;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            id = onlyCall(home);
            return !id.isEmpty() &&
                   readFile(home + "/journal.jsonl").contains(("\"process\", \"" + id).toUtf8());
        },
        30'000))
        << desktop->logLines().join('\n').toStdString() << readFile(home + "/journal.jsonl").toStdString();
    const QString folder = home + "/calls/" + id;
    QJsonObject meta = QJsonDocument::fromJson(readFile(folder + "/meta.json")).object();
    meta["status"] = "done";
    meta["title"] = "Budget review";
    writeFile(folder + "/summary.md", "# Budget review\n\nWe keep the budget.\n");
    writeFile(folder + "/meta.json.tmp", QJsonDocument(meta).toJson());
    ASSERT_TRUE(QFile::rename(folder + "/meta.json.tmp", folder + "/meta.json") ||
                (QFile::remove(folder + "/meta.json") &&
                 QFile::rename(folder + "/meta.json.tmp", folder + "/meta.json")));

    QList<std::pair<uint, QVariantList>> ready;
    ASSERT_TRUE(
        processEventsUntil([&] { return !(ready = notified(server, "Call Notes Ready")).isEmpty(); }, 30'000))
        << desktop->logLines().join('\n').toStdString();
    const auto& [serverID, notify] = ready.first();
    EXPECT_TRUE(notify.value(4).toString().startsWith("Budget review"))
        << notify.value(4).toString().toStdString();
    EXPECT_EQ(notify.value(5).toStringList(),
              (QStringList{"default", "", "corvane.copy.summary", "Copy Summary"}));

    // The toast: one element named by its title and message.
    QJsonObject toast;
    ASSERT_TRUE(processEventsUntil(
        [&] { return !(toast = window(*desktop, pid, "Call Notes Ready")).isEmpty(); }, 15'000));
    QStringList elements;
    collect(toast, elements);
    EXPECT_FALSE(elements.filter(" Call Notes Ready, Budget review").isEmpty())
        << elements.join('\n').toStdString();

    // Copy Summary acts only when the server sends it.
    server.otherInvokes(serverID, "corvane.copy.summary");
    server.serverInvokes(serverID, "corvane.copy.summary");
    ASSERT_TRUE(desktop->waitForLog("qa mode: copied the summary to a private pasteboard"));
    EXPECT_EQ(desktop->logLines().filter("qa mode: copied the summary to a private pasteboard").size(), 1)
        << "the foreign signal copied nothing";

    // The toast's own action, as a screen reader runs it: the card leaves and the call opens.
    const QString element = elements.filter(" Call Notes Ready, Budget review").value(0);
    const qsizetype nameAt = element.indexOf(" Call Notes Ready, ");
    ASSERT_FALSE(desktop->waitForWindow(pid, "Calls", 0)) << "no Calls window before the press";
    QProcess act;
    act.setProcessEnvironment(desktop->environment());
    act.start("/usr/bin/python3",
              {CORVANE_TESTS_DIR "/EndToEnd/atspi_act.py", QString::number(pid), "Call Notes Ready",
               element.left(nameAt), element.mid(nameAt + 1), "press"});
    ASSERT_TRUE(act.waitForFinished(20'000));
    EXPECT_EQ(act.exitCode(), 0);
    EXPECT_TRUE(desktop->waitForWindow(pid, "Calls"));
    EXPECT_TRUE(
        processEventsUntil([&] { return window(*desktop, pid, "Call Notes Ready").isEmpty(); }, 10'000));
}

// A real notification server: dunst on the private desktop shows the prompt, and its click opens
// the Calls window.
TEST(NoticesEndToEnd, DunstShowsThePromptAndItsClickReachesTheApplication) {
    if (!QFileInfo(QStringLiteral("/usr/bin/dunst")).isExecutable())
        GTEST_SKIP() << "dunst is not installed";
    QString whyNot;
    auto desktop = AppSession::start({}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    QProcess dunst;
    dunst.setProcessEnvironment(desktop->environment());
    dunst.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    dunst.start("/usr/bin/dunst", {"-config", CORVANE_FIXTURES_DIR "/app/dunstrc"});
    ASSERT_TRUE(dunst.waitForStarted());
    const auto dunstctl = [&](const QStringList& arguments) {
        QProcess control;
        control.setProcessEnvironment(desktop->environment());
        control.start("/usr/bin/dunstctl", arguments);
        control.waitForFinished(10'000);
        return QString::fromUtf8(control.readAllStandardOutput()).trimmed();
    };
    ASSERT_TRUE(processEventsUntil([&] { return dunstctl({"is-paused"}) == "false"; }, 15'000));

    writeConfig(desktop->home());
    QProcess& app =
        desktop->launch({"-setupCompletedVersion", "1", "-shortcut", "off"},
                        {{"CORVANE_TEST_NOTIFICATIONS", "session"},
                         {"CORVANE_TEST_AUDIO_SCRIPT", CORVANE_FIXTURES_DIR "/app/long-zoom-call.json"}});
    ASSERT_TRUE(processEventsUntil(
        [&] {
            return dunstctl({"count", "displayed"}).toInt() >= 1;
        },
        30'000))
        << desktop->logLines().join('\n').toStdString();
    ASSERT_FALSE(desktop->waitForWindow(app.processId(), "Calls", 0)) << "no Calls window before the click";
    dunstctl({"action", "0"});
    EXPECT_TRUE(desktop->waitForWindow(app.processId(), "Calls"))
        << desktop->logLines().join('\n').toStdString();
    dunst.terminate();
    dunst.waitForFinished(5000);
}
