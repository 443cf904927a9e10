#include "Platform/FileEventStream.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
class FileEventStreamTest : public testing::Test {
protected:
    QString root = test::home() + "/calls";
    QList<FileEvent> events;
    std::unique_ptr<FileEventStream> stream;

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(root + "/existing"));
        stream = FileEventSource::system().watch(root, 0.05,
                                                 [this](const QList<FileEvent>& batch) { events += batch; });
        ASSERT_TRUE(stream);
    }
    bool waitFor(const QString& path, std::uint32_t flag) {
        return test::processEventsUntil([&] {
            return std::any_of(events.begin(), events.end(), [&](const FileEvent& e) {
                return e.path == path && e.has(FileEvent::Flag(flag));
            });
        });
    }
};
} // namespace

TEST_F(FileEventStreamTest, ReportsEntriesOfTheFolderAndOfEverySubfolderAsTheyCome) {
    ASSERT_TRUE(test::writeFile(root + "/existing/meta.json", "{}"));
    EXPECT_TRUE(waitFor(root + "/existing/meta.json", FileEvent::modified));

    ASSERT_TRUE(QDir().mkdir(root + "/new"));
    EXPECT_TRUE(waitFor(root + "/new", FileEvent::created | FileEvent::isDirectory));
    ASSERT_TRUE(test::writeFile(root + "/new/summary.json", "{}"));
    EXPECT_TRUE(waitFor(root + "/new/summary.json", FileEvent::modified));

    ASSERT_TRUE(QDir().rename(root + "/new", root + "/renamed"));
    EXPECT_TRUE(waitFor(root + "/renamed", FileEvent::renamed));
    ASSERT_TRUE(test::writeFile(root + "/renamed/actions.json", "{}"));
    EXPECT_TRUE(waitFor(root + "/renamed/actions.json", FileEvent::modified));

    ASSERT_TRUE(QDir(root + "/renamed").removeRecursively());
    EXPECT_TRUE(waitFor(root + "/renamed", FileEvent::removed));
}

TEST_F(FileEventStreamTest, ARemovedFolderAsksForARescanAndIsFollowedWhenItReturns) {
    ASSERT_TRUE(QDir(root).removeRecursively());
    EXPECT_TRUE(waitFor(root, FileEvent::mustRescan));
    events.clear();
    ASSERT_TRUE(QDir().mkpath(root));
    EXPECT_TRUE(waitFor(root, FileEvent::mustRescan));
    ASSERT_TRUE(QDir().mkdir(root + "/again"));
    EXPECT_TRUE(waitFor(root + "/again", FileEvent::created));
}

TEST_F(FileEventStreamTest, NothingArrivesAfterTheStreamIsGone) {
    ASSERT_TRUE(test::writeFile(root + "/existing/meta.json", "{}"));
    stream.reset();
    // A second stream over the same folder: once it has its batch, the first one would have had its
    // own, had it still been there.
    bool seen = false;
    auto other = FileEventSource::system().watch(root, 0.05, [&](const QList<FileEvent>&) { seen = true; });
    ASSERT_TRUE(other);
    ASSERT_TRUE(test::writeFile(root + "/existing/meta.json", "{\"again\": true}"));
    ASSERT_TRUE(test::processEventsUntil([&] { return seen; }));
    EXPECT_TRUE(events.isEmpty());
}

TEST(FileEventSource, AFolderThatCannotBeWatchedGivesNoStream) {
    EXPECT_FALSE(FileEventSource::system().watch(test::home() + "/no/such/folder", 0.05, [](const auto&) {}));
}
