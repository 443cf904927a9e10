#include "Platform/Linux/XdgDesktopOpener.h"
#include "Platform/Simulated/SimAccessibilityTrust.h"
#include "Platform/Simulated/SimDesktopOpener.h"
#include "Support/Desktop/AccessibilityAccess.h"
#include "Support/Desktop/Announcements.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/Pasteboard.h"
#include "Support/Desktop/SystemSettings.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/ManualClock.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
QString appLog() {
    Log::waitUntilWritten();
    return QString::fromUtf8(test::readFile(test::home() + "/logs/app.log"));
}

class LeavingTheApplication : public ::testing::Test {
protected:
    void SetUp() override { ExternalOpener::setBackend(&opener); }
    void TearDown() override {
        ExternalOpener::setBackend(nullptr);
        ExternalOpener::overrideQAMode(std::nullopt);
    }
    SimDesktopOpener opener;
};
} // namespace

TEST_F(LeavingTheApplication, InQAModeNothingLeavesAndEachRefusalIsExplained) {
    ExternalOpener::overrideQAMode(true);
    EXPECT_FALSE(ExternalOpener::open(QUrl::fromLocalFile("/h/config.json")));
    EXPECT_FALSE(ExternalOpener::reveal("/h/calls/C/meta.json"));
    EXPECT_FALSE(SystemSettings::open(SettingsPane::microphone));
    EXPECT_FALSE(SystemSettings::openLoginItems());
    EXPECT_TRUE(opener.opened.isEmpty() && opener.revealed.isEmpty() && opener.panes.isEmpty());

    Pasteboard::generalBoard().setText(QStringLiteral("the owner's text"));
    Pasteboard::copy("secret transcript", "the transcript");
    EXPECT_EQ(Pasteboard::generalBoard().text(), "the owner's text");
    EXPECT_EQ(Pasteboard::privateBoard().text(), "secret transcript");

    Pasteboard::findBoard().setText(QStringLiteral("owner"));
    const auto giveBack = Pasteboard::putFindQuery("budget");
    EXPECT_EQ(Pasteboard::findBoard().text(), "budget");
    giveBack();
    EXPECT_EQ(Pasteboard::findBoard().text(), "owner");

    const QString log = appLog();
    for (const char* line :
         {"INFO qa mode: refused to open /h/config.json, because whatever opens it would come to the front",
          "INFO qa mode: refused to open /h/calls/C/meta.json in the file manager, because",
          "INFO qa mode: refused to open the microphone settings, because",
          "INFO qa mode: refused to open Login Items in Settings, because",
          "INFO qa mode: copied the transcript to a private pasteboard",
          "INFO qa mode: gave the find pasteboard back to the owner, 5 characters"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line << "\n" << log.toStdString();
    // Giving back an empty find board clears it.
    Pasteboard::findBoard().setText(std::nullopt);
    Pasteboard::putFindQuery("x")();
    EXPECT_EQ(Pasteboard::findBoard().text(), std::nullopt);
}

TEST_F(LeavingTheApplication, OutsideQAModeOpensThroughTheDesktopAndFallsBackOnce) {
    ExternalOpener::overrideQAMode(false);
    EXPECT_TRUE(ExternalOpener::open(QUrl::fromLocalFile("/h/logs/pipeline.log")));
    EXPECT_TRUE(ExternalOpener::reveal("/h/calls/C"));
    EXPECT_EQ(opener.opened, (QList<QUrl>{QUrl::fromLocalFile("/h/logs/pipeline.log")}));
    EXPECT_EQ(opener.revealed, (QList<QString>{"/h/calls/C"}));

    opener.missingPanes = {SettingsPane::storage};
    EXPECT_TRUE(SystemSettings::open(SettingsPane::storage));
    EXPECT_EQ(opener.panes, (QList<SettingsPane>{SettingsPane::storage, SettingsPane::privacy}));
    opener.missingPanes = {SettingsPane::storage, SettingsPane::privacy};
    EXPECT_FALSE(SystemSettings::open(SettingsPane::storage));
    EXPECT_EQ(opener.panes.size(), 4); // one fallback each, never a loop

    opener.fails = true;
    EXPECT_FALSE(ExternalOpener::open(QUrl("https://example.org/privacy")));
    Pasteboard::copy("notes", "the summary");
    EXPECT_EQ(Pasteboard::generalBoard().text(), "notes");
    const QString log = appLog();
    EXPECT_TRUE(
        log.contains("ERROR Settings did not open the storage settings (no such panel), falling back to "
                     "the privacy settings"));
    EXPECT_TRUE(log.contains("ERROR could not open https://example.org/privacy: simulated failure"));
    EXPECT_FALSE(log.contains("qa mode"));
}

TEST(XdgDesktopOpener, SettingsPanelOfTheRunningDesktop) {
    struct Case {
        SettingsPane pane;
        const char* desktop;
        std::optional<QStringList> command;
    };
    const Case cases[] = {
        {SettingsPane::microphone, "GNOME", QStringList{"gnome-control-center", "sound"}},
        {SettingsPane::notifications, "ubuntu:GNOME", QStringList{"gnome-control-center", "notifications"}},
        {SettingsPane::accessibility, "KDE", QStringList{"systemsettings", "kcm_access"}},
        {SettingsPane::loginItems, "KDE", QStringList{"systemsettings", "kcm_autostart"}},
        {SettingsPane::loginItems, "GNOME", std::nullopt},
        {SettingsPane::storage, "GNOME", std::nullopt},
        {SettingsPane::microphone, "XFCE", std::nullopt},
        {SettingsPane::microphone, "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XdgDesktopOpener::settingsCommand(c.pane, c.desktop), c.command)
            << rawValue(c.pane).toStdString() << " on " << c.desktop;
}

TEST(XdgDesktopOpener, RefusesAddressesWithoutAScheme) {
    XdgDesktopOpener opener;
    EXPECT_FALSE(opener.open(QUrl("--help")));
    EXPECT_FALSE(opener.reveal(test::home() + "/no such file"));
}

TEST(AccessibilityAccess, FollowsTheSystemHalfASecondAfterItsNotification) {
    ExternalOpener::overrideQAMode(false);
    SimAccessibilityTrust trust;
    ManualClock clock;
    AccessibilityAccess access(trust, clock);
    int changes = 0;
    QObject::connect(&access, &AccessibilityAccess::isTrustedChanged, [&] { ++changes; });
    EXPECT_FALSE(access.isTrusted());
    trust.change(true);
    clock.advance(0.4);
    EXPECT_FALSE(access.isTrusted());
    clock.advance(0.1);
    EXPECT_TRUE(access.isTrusted());
    EXPECT_EQ(changes, 1);

    // A forced value wins over the system; anything else defers to it.
    for (const auto& [value, expected] :
         {std::pair{"off", false}, std::pair{"on", true}, std::pair{"maybe", true}}) {
        qputenv("CORVANE_TEST_ACCESSIBILITY", value);
        access.refresh();
        EXPECT_EQ(access.isTrusted(), expected) << value;
    }
    qunsetenv("CORVANE_TEST_ACCESSIBILITY");

    trust.change(false);
    access.request();
    EXPECT_EQ(trust.requests, 1);
    EXPECT_TRUE(access.isTrusted());
    EXPECT_TRUE(appLog().contains("INFO asked the system for accessibility access, trusted=true"));
    ExternalOpener::overrideQAMode(std::nullopt);
}

TEST(AccessibilityAccess, InQAModeAsksNobody) {
    ExternalOpener::overrideQAMode(true);
    SimAccessibilityTrust trust;
    ManualClock clock;
    AccessibilityAccess access(trust, clock);
    access.request();
    EXPECT_EQ(trust.requests, 0);
    EXPECT_FALSE(access.isTrusted());
    EXPECT_TRUE(appLog().contains("INFO qa mode: refused to turn on the accessibility bus"));
    ExternalOpener::overrideQAMode(std::nullopt);
}

TEST(Announcements, MediumIsPostedAtItsPriorityAndLoggedAsLow) {
    QList<std::pair<QString, int>> spoken;
    Announcements::setOutput([&](const QString& text, int priority, QObject*) {
        spoken.append({text, priority});
    });
    Announcements::post("Recording stopped", Announcements::mediumPriority);
    Announcements::post("Call Notes Failed", Announcements::highPriority);
    Announcements::setOutput({});
    EXPECT_EQ(spoken, (QList<std::pair<QString, int>>{{"Recording stopped", 50}, {"Call Notes Failed", 90}}));
    const QString log = appLog();
    EXPECT_TRUE(log.contains("INFO announced at low priority: Recording stopped"));
    EXPECT_TRUE(log.contains("INFO announced at high priority: Call Notes Failed"));
}
