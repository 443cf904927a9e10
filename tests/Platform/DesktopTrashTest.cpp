#include "Platform/Trash.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
// The freedesktop.org Trash of a sandboxed data folder that does not exist yet.
class DesktopTrashTest : public testing::Test {
protected:
    DesktopTrashTest() : savedHome(qgetenv("HOME")), savedCwd(QDir::currentPath()) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(test::home() + "/xdg"));
        qputenv("HOME", QFile::encodeName(test::home()));
        QDir::setCurrent(test::home());
    }
    ~DesktopTrashTest() override {
        QDir::setCurrent(savedCwd);
        qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", savedHome);
    }
    const QByteArray savedHome;
    const QString savedCwd;
    const QString trash = test::home() + "/xdg/Trash";
};
} // namespace

TEST_F(DesktopTrashTest, MovesToTheTrashAndRestoresWithoutLeavingItsRecord) {
    const QString folder = test::home() + "/calls/c";
    ASSERT_TRUE(test::writeFile(folder + "/meta.json", "{}"));
    const auto trashed = Trash::system().moveToTrash(folder);
    ASSERT_TRUE(trashed) << trashed.error().toStdString();
    EXPECT_EQ(*trashed, trash + "/files/c");
    EXPECT_TRUE(QFileInfo::exists(trash + "/info/c.trashinfo"));
    EXPECT_FALSE(QFileInfo::exists(test::home() + "/files")) << "never into the working directory";

    ASSERT_TRUE(Trash::system().restore(*trashed, folder));
    EXPECT_TRUE(QFileInfo::exists(folder + "/meta.json"));
    EXPECT_FALSE(QFileInfo::exists(trash + "/info/c.trashinfo"));
    EXPECT_FALSE(QFileInfo::exists(*trashed));
}

TEST_F(DesktopTrashTest, RestoreNeverReplacesWhatCameBackMeanwhile) {
    const QString folder = test::home() + "/calls/c";
    ASSERT_TRUE(test::writeFile(folder + "/meta.json", "old"));
    const auto trashed = Trash::system().moveToTrash(folder);
    ASSERT_TRUE(trashed);
    ASSERT_TRUE(QDir().mkpath(folder)); // an empty folder, which a plain rename would replace
    EXPECT_FALSE(Trash::system().restore(*trashed, folder));
    EXPECT_TRUE(QFileInfo::exists(*trashed + "/meta.json"));
    EXPECT_TRUE(QFileInfo::exists(trash + "/info/c.trashinfo"));
    EXPECT_FALSE(Trash::system().restore(trash + "/files/gone", test::home() + "/calls/gone"));
}
