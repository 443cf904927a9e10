#include "Support/Config/ConfigWatcher.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using namespace corvane;

namespace {
// Open inotify instances of this process.
int inotifyInstances() {
    int count = 0;
    for (const QString& fd :
         QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files))
        count += QFile::symLinkTarget("/proc/self/fd/" + fd).contains("inotify") ? 1 : 0;
    return count;
}

class ConfigWatcherTest : public testing::Test {
protected:
    QString file = test::home() + "/config.json";
    int changes = 0;

    std::unique_ptr<ConfigWatcher> watch() {
        return std::make_unique<ConfigWatcher>(file, [this] { ++changes; });
    }
    // Waits until the callback count reaches n, then a little longer for any extra report.
    void expectChanges(int n) {
        test::processEventsUntil([&] { return changes >= n; }, 3000);
        test::processEventsUntil([] { return false; }, 150);
        EXPECT_EQ(changes, n);
    }
    void replaceByRename(const QByteArray& bytes) {
        const QString temporary = test::home() + "/config.json.tmp";
        ASSERT_TRUE(test::writeFile(temporary, bytes));
        ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file).constData()), 0);
    }
};
} // namespace

TEST_F(ConfigWatcherTest, CreationReportsNothingAndAReplacementOnceThenInPlaceWritesStillShow) {
    ASSERT_TRUE(test::writeFile(file, "{}"));
    auto watcher = watch();
    expectChanges(0);
    replaceByRename("{\"a\":1}");
    expectChanges(1);
    ASSERT_TRUE(test::writeFile(file, "{\"a\":22}"));
    expectChanges(2);
    ASSERT_TRUE(test::writeFile(file, "{\"a\":333}"));
    expectChanges(3);
}

TEST_F(ConfigWatcherTest, AnotherFileInTheFolderReportsNothing) {
    ASSERT_TRUE(test::writeFile(file, "{}"));
    auto watcher = watch();
    ASSERT_TRUE(test::writeFile(test::home() + "/other.json", "{}"));
    expectChanges(0);
}

TEST_F(ConfigWatcherTest, DeletionAndRecreationAreOneChangeEach) {
    ASSERT_TRUE(test::writeFile(file, "{}"));
    auto watcher = watch();
    ASSERT_TRUE(QFile::remove(file));
    expectChanges(1);
    ASSERT_TRUE(test::writeFile(file, "{}"));
    expectChanges(2);
}

TEST_F(ConfigWatcherTest, AFileMissingAtStartIsReportedOnceWhenItAppears) {
    auto watcher = watch();
    expectChanges(0);
    replaceByRename("{}");
    expectChanges(1);
    ASSERT_TRUE(test::writeFile(file, "{\"b\":2}"));
    expectChanges(2);
}

TEST_F(ConfigWatcherTest, AReleasedWatcherCallsNothingAndHoldsNoWatches) {
    const int before = inotifyInstances();
    ASSERT_TRUE(test::writeFile(file, "{}"));
    auto watcher = watch();
    EXPECT_EQ(inotifyInstances(), before + 2);
    ASSERT_TRUE(test::writeFile(file, "{\"c\":3}")); // events queued, not yet delivered
    watcher.reset();
    EXPECT_EQ(inotifyInstances(), before);
    expectChanges(0);
}

TEST(ConfigWatcherFingerprint, TellsAReplacedFileFromTheOldOneByItsFileNumber) {
    const QString file = test::home() + "/config.json";
    EXPECT_EQ(ConfigWatcher::fingerprint(file), std::nullopt);
    ASSERT_TRUE(test::writeFile(file, "{}"));
    const auto first = ConfigWatcher::fingerprint(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 2);
    ASSERT_TRUE(test::writeFile(file + ".new", "{}"));
    ASSERT_EQ(::rename(QFile::encodeName(file + ".new").constData(), QFile::encodeName(file).constData()), 0);
    const auto second = ConfigWatcher::fingerprint(file);
    ASSERT_TRUE(second);
    EXPECT_NE(second->identifier, first->identifier);
    EXPECT_NE(*second, *first);
}
