#include "GateTestLog.h"
#include "TestSupport.h"

#include "Platform/Linux/XdgAutostartEntry.h"
#include "Platform/Simulated/SimAutostartEntry.h"
#include "Support/Desktop/LoginItem.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
// The XDG folders inside the test's home.
class Autostart : public testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", (test::home() + "/config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (test::home() + "/etc-a:" + test::home() + "/etc-b").toUtf8());
    }
    void TearDown() override {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
        qunsetenv("CORVANE_TEST_LOGIN_ITEM");
    }
    static QString userEntry() { return test::home() + "/config/autostart/corvane.desktop"; }
    static QString entryText() { return QString::fromUtf8(test::readFile(userEntry())); }
};
} // namespace

TEST(XdgAutostartEntry, ExecQuotesEveryArgumentByTheDesktopEntryRules) {
    const struct {
        QString path;
        QString exec;
    } cases[] = {
        {"/usr/bin/corvane-app", R"("/usr/bin/corvane-app")"},
        {"/opt/My Apps/corvane-app", R"("/opt/My Apps/corvane-app")"},
        {R"(/opt/it's "100%"/corvane-app)", R"("/opt/it's \\"100%%\\"/corvane-app")"},
        {R"(/opt/$HOME`x`\n/corvane-app)", R"("/opt/\\$HOME\\`x\\`\\\\n/corvane-app")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(XdgAutostartEntry::execLine({c.path}), c.exec);
    }
}

TEST_F(Autostart, OnWritesTheEntryOffRemovesItOrHidesTheSystemOne) {
    const QString app = test::home() + "/My Apps/corvane-app";
    XdgAutostartEntry entry(app);
    EXPECT_FALSE(entry.isEnabled());
    ASSERT_TRUE(entry.enable());
    EXPECT_EQ(entryText(), "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Corvane\n"
                           "Exec=\"" +
                               app +
                               "\" --autostart\n"
                               "Terminal=false\n"
                               "X-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(entry.isEnabled());
    ASSERT_TRUE(entry.enable()) << "twice is no failure";
    const QString moved = test::home() + "/elsewhere/corvane-app";
    ASSERT_TRUE(XdgAutostartEntry(moved).enable());
    EXPECT_TRUE(entryText().contains("Exec=\"" + moved + "\" --autostart\n"))
        << "a moved executable is rewritten";
    ASSERT_TRUE(entry.disable());
    EXPECT_FALSE(QFileInfo::exists(userEntry()));
    EXPECT_FALSE(entry.isEnabled());
    ASSERT_TRUE(entry.disable()) << "nothing to remove is no failure";

    // A system-wide entry starts the application unless the user's entry hides it.
    test::writeFile(test::home() + "/etc-b/autostart/corvane.desktop",
                    "[Desktop Entry]\nType=Application\nExec=corvane-app --autostart\n");
    EXPECT_TRUE(entry.isEnabled());
    ASSERT_TRUE(entry.disable());
    EXPECT_TRUE(entryText().contains("\nHidden=true\n"));
    EXPECT_FALSE(entry.isEnabled());
    ASSERT_TRUE(entry.enable());
    EXPECT_FALSE(entryText().contains("Hidden"));
    EXPECT_TRUE(entry.isEnabled());
}

TEST_F(Autostart, TheDesktopRunsTheQuotedPathAsItStands) {
    if (!QFileInfo::exists("/usr/bin/gio"))
        GTEST_SKIP() << "GLib's gio is not installed";
    // Spaces, quotes and a dollar sign; GLib looks the program up before it expands "%%", so a
    // percent sign is left to the table above.
    const QString folder = test::home() + "/it's \"here\" $HOME";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString app = folder + "/corvane-app";
    const QString recorded = test::home() + "/arguments";
    test::writeFile(app, ("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + recorded + ".part'\nmv '" +
                          recorded + ".part' '" + recorded + "'\n")
                             .toUtf8());
    QFile::setPermissions(app, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(XdgAutostartEntry(app).enable());
    // As a GNOME session starts it.
    QProcess gio;
    gio.start("/usr/bin/gio", {"launch", userEntry()});
    ASSERT_TRUE(gio.waitForFinished());
    EXPECT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().toStdString();
    ASSERT_TRUE(test::processEventsUntil([&] { return QFileInfo::exists(recorded); }));
    EXPECT_EQ(QString::fromUtf8(test::readFile(recorded)).split('\n', Qt::SkipEmptyParts),
              (QStringList{app, "--autostart"}));
}

TEST_F(Autostart, LoginItemChangesTheEntryAndReportsFailures) {
    XdgAutostartEntry entry(test::home() + "/corvane-app");
    LoginItem item(entry, false);
    int changes = 0;
    QObject::connect(&item, &LoginItem::changed, [&] { ++changes; });
    EXPECT_EQ(item.state(), LoginItemState::off);
    item.set(true);
    EXPECT_EQ(item.state(), LoginItemState::on);
    EXPECT_TRUE(QFileInfo::exists(userEntry()));
    item.set(true);
    EXPECT_EQ(item.failure(), std::nullopt);
    item.refresh();
    EXPECT_EQ(changes, 3) << "every refresh is heard";
    item.set(false);
    EXPECT_EQ(item.state(), LoginItemState::off);
    EXPECT_FALSE(QFileInfo::exists(userEntry()));

    // A file where the configuration folder should be.
    ASSERT_TRUE(QDir(test::home() + "/config").removeRecursively());
    ASSERT_TRUE(test::writeFile(test::home() + "/config", "not a folder"));
    item.set(true);
    EXPECT_EQ(item.state(), LoginItemState::off);
    ASSERT_TRUE(item.failure());
    EXPECT_TRUE(item.failure()->contains(test::home() + "/config/autostart"));
    EXPECT_EQ(test::appLogLines().filter("ERROR changing launch at login failed: ").size(), 1);
    QFile::remove(test::home() + "/config");
    item.set(true);
    EXPECT_EQ(item.failure(), std::nullopt) << "a successful change clears it";
}

TEST_F(Autostart, AQAInstanceOnlyPretends) {
    SimAutostartEntry entry;
    LoginItem item(entry, true);
    item.set(true);
    EXPECT_EQ(item.state(), LoginItemState::on);
    item.set(false);
    EXPECT_EQ(item.state(), LoginItemState::off);
    EXPECT_EQ(entry.writes, 0);
    EXPECT_EQ(test::appLogLines().filter("qa mode: refused to").join('\n'),
              "INFO qa mode: refused to register the login item, because it would change the owner's Login "
              "Items\n"
              "INFO qa mode: refused to unregister the login item, because it would change the owner's Login "
              "Items");
}

TEST_F(Autostart, TheQAVariableDecidesTheStateOnEveryRefresh) {
    SimAutostartEntry entry;
    entry.enabled = true;
    const struct {
        const char* value;
        LoginItemState state;
    } cases[] = {
        {"requires-approval", LoginItemState::waitingForApproval},
        {"off", LoginItemState::off},
        {"on", LoginItemState::on},
        {"maybe", LoginItemState::on}, // not a forced state: the entry's
    };
    LoginItem item(entry, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        qputenv("CORVANE_TEST_LOGIN_ITEM", c.value);
        item.refresh();
        EXPECT_EQ(item.state(), c.state);
    }
}
