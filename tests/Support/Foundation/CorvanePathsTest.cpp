#include "TestSupport.h"

#include "Support/Foundation/CorvanePaths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
// Restores CORVANE_HOME to the test's own home when a case is done with it.
struct HomeVariable {
    explicit HomeVariable(const QByteArray& value) { qputenv("CORVANE_HOME", value); }
    ~HomeVariable() { qputenv("CORVANE_HOME", test::home().toLocal8Bit()); }
};
} // namespace

TEST(CorvanePaths, HomeRules) {
    {
        HomeVariable unset("");
        EXPECT_EQ(CorvanePaths::home(), QDir::homePath() + "/Corvane");
        EXPECT_FALSE(CorvanePaths::homeIsRelocated());
    }
    EXPECT_EQ(CorvanePaths::home(), test::home());
    EXPECT_TRUE(CorvanePaths::homeIsRelocated());
    EXPECT_EQ(CorvanePaths::configFile(), test::home() + "/config.json");
}

TEST(CorvanePaths, RelocationSeesThroughLinksDotsAndMissingFolders) {
    const QString real = CorvanePaths::defaultHome();
    const QString link = test::home() + "/link";
    ASSERT_TRUE(QFile::link(real, link));
    struct Case {
        QString home;
        bool relocated;
    };
    const QString parent = QDir::homePath();
    for (const Case& c : {Case{link, false}, Case{real + "/.", false}, Case{real + "/../Corvane", false},
                          Case{parent + "/x/../Corvane", false}, Case{test::home() + "/nowhere", true}}) {
        HomeVariable home(c.home.toLocal8Bit());
        EXPECT_EQ(CorvanePaths::homeIsRelocated(), c.relocated) << c.home.toStdString();
    }
}

TEST(CorvanePaths, EnsureDirectories) {
    CorvanePaths::ensureDirectories();
    EXPECT_TRUE(QDir(test::home() + "/calls").exists());
    EXPECT_TRUE(QDir(test::home() + "/logs").exists());
    HomeVariable blocked("/proc/corvane-cannot-exist");
    CorvanePaths::ensureDirectories(); // failures are ignored
}
