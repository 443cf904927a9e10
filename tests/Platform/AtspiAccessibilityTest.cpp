// The AT-SPI backend against a real accessibility bus: a private session bus (dbus-run-session)
// whose at-spi bus launcher the test enables, an X server (Xvfb), and a small Qt window of our own
// as the application being read. The offscreen platform exposes no accessibility tree, so the
// window runs on xcb in a child process: the program corvane-atspi-target, built with the tests.
#include "TestSupport.h"

#include "Huddle/HuddleRoster.h"
#include "Huddle/LiveAccessibilityNode.h"
#include "Platform/Linux/AtspiAccessibility.h"
#include "Platform/Linux/AtspiAttributes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
// AT-SPI role numbers (the header is private to the platform library).
enum : quint32 { label = 29, frame = 23, pushButton = 43, toggleButton = 62, section = 85, staticText = 116 };

// Named like Slack, so that the roster takes it for Slack.
const QString targetName = QStringLiteral("Slack");

QString self() {
    return QCoreApplication::applicationFilePath();
}

std::optional<const LiveAccessibilityNode*>
findNode(const LiveAccessibilityNode& node, const std::function<bool(const LiveAccessibilityNode&)>& test,
         int depth = 0) {
    if (test(node))
        return &node;
    if (depth > 30)
        return std::nullopt;
    for (const auto& child : node.children()) {
        if (auto found = findNode(*child, test, depth + 1))
            return found;
    }
    return std::nullopt;
}
} // namespace

TEST(AtspiAttributes, ClassesRolesTextsAndNames) {
    EXPECT_EQ(AtspiAttributes::classes({{"class", "  p-huddle_peer_tile\tp-x \n c-y "}, {"tag", "div"}}),
              (QStringList{"p-huddle_peer_tile", "p-x", "c-y"}));
    EXPECT_EQ(AtspiAttributes::classes({{"tag", "div"}}), QStringList{});
    EXPECT_EQ(AtspiAttributes::classes({{"class", ""}}), QStringList{});

    struct RoleCase {
        quint32 role;
        const char* name;
        bool showsText;
    };
    for (const RoleCase c : {RoleCase{staticText, "AXStaticText", true},
                             RoleCase{label, "AXStaticText", true}, RoleCase{pushButton, "AXButton", false},
                             RoleCase{toggleButton, "AXButton", false}, RoleCase{frame, "AXWindow", false},
                             RoleCase{section, "AXGroup", false}, RoleCase{9999, "AXRole9999", false}}) {
        EXPECT_EQ(AtspiAttributes::roleName(c.role), c.name) << c.role;
        EXPECT_EQ(AtspiAttributes::roleShowsText(c.role), c.showsText) << c.role;
    }
    EXPECT_EQ(AtspiAttributes::plainText(QString("Ann") + QChar(0xFFFC) + " B"), "Ann B");

    struct MatchCase {
        const char* application;
        const char* executable;
        bool matches;
    };
    for (const MatchCase c :
         {MatchCase{"Slack", "", true}, MatchCase{"", "slack", true}, MatchCase{"com.slack.Slack", "", true},
          MatchCase{"Slackware", "slacker", false}, MatchCase{"", "", false}})
        EXPECT_EQ(AtspiAttributes::matches("com.tinyspeck.slackmacgap", c.application, c.executable),
                  c.matches)
            << c.application << "/" << c.executable;
}

TEST(AtspiAccessibility, NotTrustedWithoutAnAccessibilityBus) {
    // A session bus connection that is not connected: no accessibility bus behind it.
    AtspiAccessibility accessibility(QDBusConnection(QStringLiteral("corvane-no-such-bus")));
    EXPECT_FALSE(accessibility.isTrusted());
    EXPECT_TRUE(accessibility.applications("com.tinyspeck.slackmacgap").empty());
    EXPECT_EQ(accessibility.manualAccessibility(nullptr).error(), AccessibilityError::notAvailable);
}

TEST(AtspiAccessibility, ReadsTheTreeOfARealApplication) {
    if (qEnvironmentVariable("CORVANE_ATSPI_INNER") != "1") {
        for (const char* tool : {"dbus-run-session", "Xvfb"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        QProcess inner;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("CORVANE_ATSPI_INNER", "1");
        // The accessibility bus's socket goes into the runtime folder: one of our own per run.
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        QFile::setPermissions(runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        inner.setProcessEnvironment(environment);
        inner.setProcessChannelMode(QProcess::MergedChannels);
        inner.start("dbus-run-session",
                    {"--", self(), "--gtest_filter=AtspiAccessibility.ReadsTheTreeOfARealApplication"});
        ASSERT_TRUE(inner.waitForFinished(120'000));
        const QByteArray output = inner.readAll();
        EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }

    // Inside the private session bus.
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    const QString display = test::startXvfb(xvfb, {"-nolisten", "tcp", "-screen", "0", "640x480x24"});
    ASSERT_FALSE(display.isEmpty()) << "Xvfb gave no display";

    const QDBusConnection session = QDBusConnection::sessionBus();
    ASSERT_TRUE(session.isConnected());
    AtspiAccessibility accessibility;
    auto enable = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                 "org.freedesktop.DBus.Properties", "Set");
    enable << QString("org.a11y.Status") << QString("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    const QDBusMessage enabled = session.call(enable, QDBus::Block, 20'000);
    ASSERT_EQ(enabled.type(), QDBusMessage::ReplyMessage) << enabled.errorMessage().toStdString();
    EXPECT_TRUE(accessibility.isTrusted());

    QProcess target;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", display);
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    environment.remove("CORVANE_ATSPI_INNER");
    target.setProcessEnvironment(environment);
    target.setProcessChannelMode(QProcess::ForwardedChannels);
    target.start(QStringLiteral(CORVANE_ATSPI_TARGET), {});
    ASSERT_TRUE(target.waitForStarted());

    std::vector<AccessibilityApplication> found;
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            found = accessibility.applications(HuddleRoster::slackIdentifier);
            return !found.empty();
        },
        30'000));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].pid, target.processId());
    EXPECT_EQ(found[0].name, targetName);

    accessibility.setMessagingTimeout(5.0);
    std::vector<AccessibilityElementRef> windows;
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            windows =
                accessibility.windows(found[0].element).value_or(std::vector<AccessibilityElementRef>{});
            return !windows.empty();
        },
        20'000));
    ASSERT_FALSE(windows.empty());
    const LiveAccessibilityNode window(accessibility, windows[0]);
    EXPECT_TRUE(window.role().has_value()) << "a plain top-level widget is a filler, not a frame";
    EXPECT_EQ(window.label(), "Huddle with Ann");

    const auto button =
        findNode(window, [](const LiveAccessibilityNode& n) { return n.role() == "AXButton"; });
    ASSERT_TRUE(button.has_value());
    EXPECT_EQ((*button)->label(), "View Ann's profile") << "the description before the title";
    const auto label = findNode(window, [](const LiveAccessibilityNode& n) { return n.value() == "Ann"; });
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ((*label)->role(), "AXStaticText");
    EXPECT_TRUE(accessibility.classes((*button)->element()).has_value()) << "a Qt widget has no DOM classes";

    // The roster over the real bus: no DOM classes in a Qt window, so it walks and finds no tile.
    const QString folder = test::home() + "/calls/atspi";
    QDir().mkpath(folder);
    auto roster = HuddleRoster::start(folder, {&accessibility, &Clock::system(), &TimerScheduler::main()});
    ASSERT_TRUE(roster);
    const QString diagnostics = folder + "/" + HuddleRoster::diagnosticsName;
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return test::readFile(diagnostics).contains("elements walked"); }, 20'000));
    EXPECT_TRUE(roster->stopAndWait(10.0));
    const QString notes = QString::fromUtf8(test::readFile(diagnostics));
    EXPECT_TRUE(notes.contains("accessibility cannot be switched on from here")) << notes.toStdString();
    EXPECT_TRUE(notes.contains(
        QRegularExpression("Slack shows [1-9]\\d* windows to accessibility, [1-9]\\d* elements walked, 0 "
                           "huddle tiles found, no huddle classes seen")))
        << notes.toStdString();
    EXPECT_TRUE(notes.contains("stopped without having seen a huddle tile"));

    target.kill();
    target.waitForFinished();
    xvfb.kill();
    xvfb.waitForFinished();
}
