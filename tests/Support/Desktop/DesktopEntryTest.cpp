// The desktop entry that registers corvane:// links and its Exec quoting.
#include "TestSupport.h"

#include "Support/Desktop/DesktopEntry.h"
#include "Support/Foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

TEST(DesktopEntry, ExecQuotingKeepsAnyPathOneArgument) {
    const std::pair<QString, QString> cases[] = {
        {"/usr/bin/corvane-app", R"("/usr/bin/corvane-app")"},
        {"/opt/My Apps/corvane-app", R"("/opt/My Apps/corvane-app")"},
        {R"(/opt/a"b/corvane-app)", R"("/opt/a\\"b/corvane-app")"},
        {"/opt/$HOME/corvane-app", R"("/opt/\\$HOME/corvane-app")"},
        {"/opt/`id`/corvane-app", R"("/opt/\\`id\\`/corvane-app")"},
        {R"(/opt/back\slash/corvane-app)", R"("/opt/back\\\\slash/corvane-app")"},
        {"/opt/100%u/corvane-app", R"("/opt/100%%u/corvane-app")"},
    };
    for (const auto& [path, quoted] : cases) {
        EXPECT_EQ(DesktopEntry::quotedExec(path), quoted) << path.toStdString();
        // Read back the way a launcher reads it: string escapes first, then the Exec quoting.
        QString unescaped = quoted;
        unescaped.replace(R"(\\)", R"(\)");
        EXPECT_EQ(DesktopEntry::execProgram(unescaped + " %u"), path) << quoted.toStdString();
    }
}

TEST(DesktopEntry, TheHandlerIsAddedUnlessOneIsChosen) {
    EXPECT_EQ(DesktopEntry::withHandler(""),
              "[Default Applications]\nx-scheme-handler/corvane=corvane.desktop;\n");
    EXPECT_EQ(
        DesktopEntry::withHandler(
            "[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\n"
            "image/png=eog.desktop\n"),
        "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/corvane=corvane.desktop;\n\n"
        "[Added Associations]\nimage/png=eog.desktop\n");
    EXPECT_EQ(DesktopEntry::withHandler("[Added Associations]\nx-scheme-handler/corvane=other.desktop\n"),
              "[Added Associations]\nx-scheme-handler/corvane=other.desktop\n\n[Default Applications]\n"
              "x-scheme-handler/corvane=corvane.desktop;\n");
    EXPECT_EQ(DesktopEntry::withHandler("[Default Applications]\nx-scheme-handler/corvane=other.desktop;\n"),
              std::nullopt);
    EXPECT_EQ(
        DesktopEntry::withHandler("[Default Applications]\nx-scheme-handler/corvane=corvane.desktop;\n"),
        std::nullopt);
}

TEST(DesktopEntry, RegisteringWritesOnceAndLeavesAnotherChoiceAlone) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    qputenv("XDG_DATA_DIRS", (dir.path() + "/system").toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    const QString program = dir.path() + "/bin dir/corvane-app";
    test::writeFile(program, "");

    EXPECT_EQ(DesktopEntry::registerLinks(program), true);
    const QByteArray entry = test::readFile(dir.path() + "/data/applications/corvane.desktop");
    EXPECT_TRUE(entry.contains("Exec=\"" + program.toUtf8() + "\" %u\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("MimeType=x-scheme-handler/corvane;\n"));
    EXPECT_EQ(test::readFile(dir.path() + "/config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/corvane=corvane.desktop;\n");
    EXPECT_EQ(DesktopEntry::registerLinks(program), false) << "a second start writes nothing";

    // An installed entry elsewhere that runs this program counts; a user's other handler stays.
    QDir(dir.path() + "/data/applications").removeRecursively();
    test::writeFile(dir.path() + "/config/mimeapps.list",
                    "[Default Applications]\nx-scheme-handler/corvane=their.desktop;\n");
    const QString other = dir.path() + "/other/corvane-app";
    test::writeFile(other, "");
    EXPECT_EQ(DesktopEntry::registerLinks(other), true);
    EXPECT_EQ(test::readFile(dir.path() + "/config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/corvane=their.desktop;\n");
    test::writeFile(dir.path() + "/system/applications/corvane.desktop", DesktopEntry::entry(program));
    QDir(dir.path() + "/data/applications").removeRecursively();
    EXPECT_TRUE(DesktopEntry::isRegistered(program, DesktopEntry::applicationFolders()));
    EXPECT_FALSE(DesktopEntry::isRegistered(other, DesktopEntry::applicationFolders()));

    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(DesktopEntry, AFullDiskIsAnErrorAndLeavesTheOwnersListAsItWas) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    qputenv("XDG_DATA_DIRS", (dir.path() + "/system").toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    const QByteArray before = "[Added Associations]\nimage/png=eog.desktop\n";
    test::writeFile(dir.path() + "/config/mimeapps.list", before);
    {
        AtomicFile::ScopedWriteFailure full(
            [](const QString& path) { return path.endsWith("mimeapps.list"); });
        const auto registered = DesktopEntry::registerLinks(dir.path() + "/corvane-app");
        ASSERT_FALSE(registered);
        EXPECT_FALSE(registered.error().isEmpty());
    }
    EXPECT_EQ(test::readFile(dir.path() + "/config/mimeapps.list"), before);
    EXPECT_FALSE(QFile::exists(dir.path() + "/data/applications/corvane.desktop"))
        << "the next start tries again";
    EXPECT_EQ(DesktopEntry::registerLinks(dir.path() + "/corvane-app"), true);
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
    qunsetenv("XDG_CONFIG_HOME");
}
