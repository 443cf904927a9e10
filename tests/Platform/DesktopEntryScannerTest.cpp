#include "TestSupport.h"

#include "Platform/Linux/DesktopEntryScanner.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
QByteArray entry(const QByteArray& extra, const QByteArray& name = "App") {
    return "# comment\n[Desktop Entry]\nType=Application\nName=" + name + "\nName[de]=Anwendung\nExec=app\n" +
           extra + "\n[Desktop Action New]\nName=Not this one\n";
}
} // namespace

TEST(DesktopEntryScanner, ParseNamesAndIdentifiers) {
    struct Case {
        const char* what;
        QByteArray contents;
        std::optional<QString> name, identifier;
    };
    const Case cases[] = {
        {"plain entry takes its desktop id", entry("Icon=app"), "App", "org.example.App"},
        {"flatpak export takes the app id", entry("X-Flatpak=com.slack.Slack", "Slack"), "Slack",
         "com.slack.Slack"},
        {"snap takes the snap name", entry("X-SnapInstanceName=zoom-client", "Zoom"), "Zoom", "zoom-client"},
        {"escaped space", entry("", "Big\\sApp"), "Big App", "org.example.App"},
        {"hidden", entry("NoDisplay=true"), {}, {}},
        {"deleted", entry("Hidden=true"), {}, {}},
        {"a link is no application",
         "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.test\n",
         {},
         {}},
        {"no name", "[Desktop Entry]\nType=Application\nExec=x\n", {}, {}},
        {"keys outside the group do not count", "[Other]\nType=Application\nName=X\n", {}, {}},
        {"garbage", QByteArray("\xff\x00\x01=\n[", 6), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = DesktopEntryScanner::parse(c.contents, "org.example.App", "/x.desktop");
        EXPECT_EQ(app.has_value(), c.name.has_value());
        if (app && c.name) {
            EXPECT_EQ(app->name, *c.name);
            EXPECT_EQ(app->identifier, *c.identifier);
        }
    }
}

TEST(DesktopEntryScanner, EarlierFoldersHideLaterOnesAndSubfoldersJoinTheId) {
    const QString user = test::home() + "/user/applications";
    const QString system = test::home() + "/system/applications";
    test::writeFile(user + "/zoom.desktop", entry("", "Zoom (mine)"));
    test::writeFile(user + "/gone.desktop", entry("Hidden=true"));
    test::writeFile(system + "/zoom.desktop", entry("", "Zoom"));
    test::writeFile(system + "/gone.desktop", entry("", "Gone"));
    test::writeFile(system + "/kde/konversation.desktop", entry("", "konversation"));
    test::writeFile(system + "/readme.txt", "not an entry");

    DesktopEntryScanner scanner({user, system, test::home() + "/missing"});
    const auto apps = scanner.installed();
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps[0].name, "konversation"); // sorted without regard to case
    EXPECT_EQ(apps[0].identifier, "kde-konversation");
    EXPECT_EQ(apps[1], (DesktopApp{"Zoom (mine)", "zoom", "", user + "/zoom.desktop"}));
}

TEST(DesktopEntryScanner, DefaultFoldersFollowTheXdgVariables) {
    qputenv("XDG_DATA_HOME", "/h/data");
    qputenv("XDG_DATA_DIRS", "/a:/b/:/var/lib/flatpak/exports/share");
    const auto dirs = DesktopEntryScanner::defaultDirectories();
    EXPECT_EQ(dirs.mid(0, 3), (QStringList{"/h/data/applications", "/a/applications", "/b/applications"}));
    EXPECT_EQ(dirs.count("/var/lib/flatpak/exports/share/applications"), 1);
    EXPECT_TRUE(dirs.contains("/h/data/flatpak/exports/share/applications"));
}
