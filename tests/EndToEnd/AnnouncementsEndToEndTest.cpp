// What a screen reader hears from the real corvane-app on a private desktop with the accessibility
// bus: a listener registered as Orca 43 registers (tests/EndToEnd/atspi_announcements.py) reads each
// announced sentence over AT-SPI.
#include "AppSession.h"
#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {
const QString python = QStringLiteral("/usr/bin/python3");

QDBusConnection connectionTo(const QString& address) {
    return QDBusConnection::connectToBus(address, QUuid::createUuid().toString());
}

QVariant firstArgument(const QDBusMessage& reply) {
    QVariant value = reply.arguments().value(0);
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

// Sets org.a11y.Status ScreenReaderEnabled on the session's accessibility bus (which the session
// bus starts on the first call), as a screen reader does when it starts.
bool setScreenReader(const AppSession& session, bool on) {
    QDBusConnection bus = connectionTo(session.busAddress());
    auto message = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                  "org.freedesktop.DBus.Properties", "Set");
    message << QString("org.a11y.Status") << QString("ScreenReaderEnabled")
            << QVariant::fromValue(QDBusVariant(on));
    const QDBusMessage reply = bus.call(message, QDBus::Block, 15'000);
    QDBusConnection::disconnectFromBus(bus.name());
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Whether the process holds announcing objects on the accessibility bus: the node the announcer
// registers while it holds any ("/org/a11y/atspi/announcement").
bool holdsAnnouncingObjects(const AppSession& session, qint64 pid) {
    QDBusConnection bus = connectionTo(session.busAddress());
    const QString address =
        firstArgument(bus.call(QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                              "GetAddress"),
                               QDBus::Block, 10'000))
            .toString();
    QDBusConnection::disconnectFromBus(bus.name());
    if (address.isEmpty())
        return false;
    QDBusConnection a11y = connectionTo(address);
    const auto call = [&](const QString& service, const QString& path, const QString& interface,
                          const QString& member, const QVariantList& arguments = {}) {
        auto message = QDBusMessage::createMethodCall(service, path, interface, member);
        message.setArguments(arguments);
        return firstArgument(a11y.call(message, QDBus::Block, 10'000));
    };
    bool holds = false;
    for (const QString& name :
         call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames")
             .toStringList()) {
        if (!name.startsWith(':') || call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus", "GetConnectionUnixProcessID", {name})
                                             .toLongLong() != pid)
            continue;
        const QString nodes =
            call(name, "/org/a11y/atspi", "org.freedesktop.DBus.Introspectable", "Introspect").toString();
        holds = holds || nodes.contains("<node name=\"announcement\"/>");
    }
    QDBusConnection::disconnectFromBus(a11y.name());
    return holds;
}

// The listener, started before the application so that the application's bridge sees it.
class Listener {
public:
    bool start(const AppSession& session) {
        process_.setProcessEnvironment(session.environment());
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(python, {CORVANE_TESTS_DIR "/EndToEnd/atspi_announcements.py"});
        return processEventsUntil(
                   [&] {
                       read();
                       return ready_ || process_.state() == QProcess::NotRunning;
                   },
                   20'000) &&
               ready_;
    }
    ~Listener() {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
    }

    // What it heard from the process so far, in order.
    QList<QJsonObject> heard(qint64 pid) {
        read();
        QList<QJsonObject> result;
        for (const QJsonObject& line : lines_)
            if (line.value("pid").toInteger() == pid)
                result << line;
        return result;
    }
    QStringList sentences(qint64 pid) {
        QStringList names;
        for (const QJsonObject& line : heard(pid))
            names << line.value("name").toString();
        return names;
    }

private:
    void read() {
        buffer_ += process_.readAllStandardOutput();
        for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
            const QByteArray line = buffer_.left(end).trimmed();
            buffer_.remove(0, end + 1);
            if (line == "ready")
                ready_ = true;
            else if (!line.isEmpty())
                lines_ << QJsonDocument::fromJson(line).object();
        }
    }

    QProcess process_;
    QByteArray buffer_;
    QList<QJsonObject> lines_;
    bool ready_ = false;
};

// The sentences app.log says were announced, in order.
QStringList announced(const AppSession& session) {
    QStringList sentences;
    for (const QString& line : session.logLines()) {
        const qsizetype at = line.indexOf(" priority: ");
        if (line.startsWith("INFO announced at ") && at >= 0)
            sentences << line.mid(at + 11);
    }
    return sentences;
}

struct Desktop {
    std::unique_ptr<AppSession> session;
    Listener listener;
};

// A private desktop whose accessibility bus says whether a screen reader runs, with the listener on it.
std::unique_ptr<Desktop> desktop(bool screenReaderRuns) {
    auto desktop = std::make_unique<Desktop>();
    QString whyNot;
    desktop->session = AppSession::start({}, &whyNot);
    EXPECT_TRUE(desktop->session) << whyNot.toStdString();
    if (!desktop->session)
        return nullptr;
    EXPECT_TRUE(setScreenReader(*desktop->session, screenReaderRuns));
    EXPECT_TRUE(desktop->listener.start(*desktop->session));
    return desktop;
}

const QString promptSentence = "Call detected in FaceTime. Press Alt-Super-A to answer with the keyboard.";
} // namespace

TEST(AnnouncementsEndToEnd, ThePromptIsHeardOnceFromANotificationNobodySeesThatGoesAfterward) {
    auto desk = desktop(true);
    ASSERT_TRUE(desk);
    AppSession& session = *desk->session;
    const qint64 pid =
        session.launch({"-setupCompletedVersion", "1"}, {{"CORVANE_TEST_OPEN", "prompt"}}).processId();
    ASSERT_TRUE(
        processEventsUntil([&] { return desk->listener.sentences(pid).contains(promptSentence); }, 30'000))
        << session.logLines().join('\n').toStdString();
    EXPECT_TRUE(holdsAnnouncingObjects(session, pid)) << "held for the reader to read";
    ASSERT_TRUE(processEventsUntil(
        [&] { return desk->listener.sentences(pid).size() >= announced(session).size(); }, 10'000));
    EXPECT_EQ(desk->listener.sentences(pid), announced(session)) << "each once, in order";
    EXPECT_EQ(desk->listener.sentences(pid).count(promptSentence), 1);

    const QJsonObject prompt =
        desk->listener.heard(pid).value(desk->listener.sentences(pid).indexOf(promptSentence));
    EXPECT_EQ(prompt.value("form").toString(), "notification");
    EXPECT_EQ(prompt.value("text").toString(), promptSentence);
    const QJsonArray states = prompt.value("states").toArray();
    EXPECT_TRUE(states.contains("showing"));
    EXPECT_FALSE(states.contains("focusable") || states.contains("focused")) << "no focus to take";
    EXPECT_FALSE(prompt.value("inTree").toBool()) << "no window or walk meets it";
    EXPECT_EQ(prompt.value("parentRole").toString(), "application");

    // Once the reader has had its time, nothing of it is left.
    EXPECT_TRUE(processEventsUntil([&] { return !holdsAnnouncingObjects(session, pid); }, 30'000));
    EXPECT_TRUE(session.logLines().filter("took the focus").isEmpty())
        << session.logLines().join('\n').toStdString();
}

TEST(AnnouncementsEndToEnd, ARecordingStoppedByTheCallEndingAndItsFailedProcessingAreHeardInOrder) {
    auto desk = desktop(true);
    ASSERT_TRUE(desk);
    AppSession& session = *desk->session;
    writeFile(session.home() + "/config.json", R"({"detection": {"watchedApps": [
        {"name": "Zoom", "bundlePrefix": "us.zoom.xos", "enabled": true, "autoRecord": true}],
        "startDebounceSeconds": 1, "endGraceSeconds": 1}})");
    const qint64 pid = session
                           .launch({"-setupCompletedVersion", "1"},
                                   {{"CORVANE_TEST_AUDIO_SCRIPT", CORVANE_FIXTURES_DIR "/app/zoom-call.json"},
                                    {"FAKE_SCENARIO",
                                     R"({"process": {"lines": ["the transcriber is missing"], "exit": 1}})"}})
                           .processId();
    const auto failed = [&] {
        return !desk->listener.sentences(pid)
                    .filter(QRegularExpression("^Processing Could Not Start\\b"))
                    .isEmpty();
    };
    ASSERT_TRUE(processEventsUntil(failed, 60'000)) << session.logLines().join('\n').toStdString();
    ASSERT_TRUE(processEventsUntil(
        [&] { return desk->listener.sentences(pid).size() >= announced(session).size(); }, 10'000));
    const QStringList heard = desk->listener.sentences(pid);
    EXPECT_EQ(heard, announced(session)) << "each once, in order";
    // Recording, then the status line once the call ended it, then the failure.
    const qsizetype recording = heard.indexOf("Recording Zoom");
    const qsizetype stopped = heard.indexOf("Listening for Zoom");
    const qsizetype failure = heard.indexOf(QRegularExpression("Processing Could Not Start\\..*"));
    EXPECT_GE(recording, 0) << heard.join('\n').toStdString();
    EXPECT_GT(stopped, recording) << heard.join('\n').toStdString();
    EXPECT_GT(failure, stopped) << heard.join('\n').toStdString();
    EXPECT_TRUE(heard.value(failure).contains("the transcriber is missing"))
        << heard.value(failure).toStdString();
}

TEST(AnnouncementsEndToEnd, WithNoScreenReaderRunningNothingIsCreatedBeyondTheLogLine) {
    // The accessibility bridge is on (as for any AT-SPI client), but no reader says it runs.
    auto desk = desktop(false);
    ASSERT_TRUE(desk);
    AppSession& session = *desk->session;
    const qint64 pid =
        session.launch({"-setupCompletedVersion", "1"}, {{"CORVANE_TEST_OPEN", "prompt"}}).processId();
    ASSERT_TRUE(session.waitForLog("INFO announced at high priority: " + promptSentence, 30'000))
        << session.logLines().join('\n').toStdString();
    // The object would be there by the time the line is written: it is made before.
    EXPECT_FALSE(holdsAnnouncingObjects(session, pid));
    EXPECT_TRUE(desk->listener.heard(pid).isEmpty());
}
