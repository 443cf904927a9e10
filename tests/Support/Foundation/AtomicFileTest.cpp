#include "Support/Foundation/AtomicFile.h"

#include "Audio/RecordingJournal.h"
#include "Support/Config/ConfigWriter.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
QString path(const QString& name) {
    return test::home() + QLatin1Char('/') + name;
}

// Entries of the home, the temporary files of a cancelled write included.
QStringList entries() {
    return QDir(test::home()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
} // namespace

TEST(AtomicFile, AFailedFlushKeepsTheOldFileAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(test::writeFile(path("meta.json"), "old"));
    ASSERT_TRUE(AtomicFile::write(path("fresh.json"), "made"));
    EXPECT_EQ(test::readFile(path("fresh.json")), "made");

    {
        const AtomicFile::ScopedWriteFailure full([](const QString& p) { return p.endsWith("meta.json"); });
        const auto written = AtomicFile::write(path("meta.json"), QByteArray(100'000, 'x'));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), "No space left on device");
        // Other files still write.
        EXPECT_TRUE(AtomicFile::write(path("fresh.json"), "again"));
    }
    EXPECT_EQ(test::readFile(path("meta.json")), "old");
    EXPECT_EQ(entries(), (QStringList{"fresh.json", "meta.json"}));
    ASSERT_TRUE(AtomicFile::write(path("meta.json"), "new"));
    EXPECT_EQ(test::readFile(path("meta.json")), "new");
}

TEST(AtomicFile, ACallFilesLinkIsRefusedAndAConfigurationsLinkIsFollowed) {
    ASSERT_TRUE(test::writeFile(path("elsewhere.json"), "outside"));
    ASSERT_TRUE(QFile::link(path("elsewhere.json"), path("meta.json")));
    const auto refused = AtomicFile::write(path("meta.json"), "inside");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "meta.json is a symbolic link, which is left alone");
    EXPECT_EQ(test::readFile(path("elsewhere.json")), "outside");
    EXPECT_TRUE(QFileInfo(path("meta.json")).isSymLink());

    ASSERT_TRUE(QFile::link(path("elsewhere.json"), path("config.json")));
    ASSERT_TRUE(AtomicFile::write(path("config.json"), "kept elsewhere", AtomicFile::Links::follow));
    EXPECT_EQ(test::readFile(path("elsewhere.json")), "kept elsewhere");
    EXPECT_TRUE(QFileInfo(path("config.json")).isSymLink());
}

TEST(AtomicFile, AFullDiskDuringARecordingKeepsItsMetaJsonAndTellsTheJournal) {
    const QString directory = test::home() + "/calls/2027-01-15-0800-slack-abcdef";
    ASSERT_TRUE(QDir().mkpath(directory));
    RecordingJournal journal("2027-01-15-0800-slack-abcdef", directory, dateFromSecondsSince1970(1.8e9),
                             "Slack", std::nullopt);
    journal.registerTrack(RecordedTrack::mic, std::nullopt);
    ASSERT_TRUE(journal.writeRecording());
    const QByteArray recording = test::readFile(journal.metaPath());

    const AtomicFile::ScopedWriteFailure full([](const QString&) { return true; });
    const auto finalized = journal.finalize(dateFromSecondsSince1970(1.8e9 + 32), "stop");
    ASSERT_FALSE(finalized);
    EXPECT_TRUE(finalized.error().description().contains("No space left on device"));
    EXPECT_FALSE(journal.isFinalized());
    EXPECT_EQ(test::readFile(journal.metaPath()), recording);
}

TEST(AtomicFile, AFullDiskLeavesConfigJsonAsItWasAndTheWriteFails) {
    const QByteArray original = R"({"ownerName": "A"})";
    ASSERT_TRUE(test::writeFile(path("config.json"), original));
    const AtomicFile::ScopedWriteFailure full([](const QString& p) { return p.endsWith("config.json"); });
    std::optional<CorvaneConfig::Result> result;
    CorvaneConfig::update(
        path("config.json"), [](const QByteArray&) -> CorvaneConfig::Result { return {}; },
        [](QJsonObject& document) -> CorvaneConfig::Result {
            document.insert("ownerName", "B");
            return {};
        },
        [&](const CorvaneConfig::Result& r) { result = r; });
    ASSERT_TRUE(test::processEventsUntil([&] { return result.has_value(); }, 15000));
    ASSERT_FALSE(*result);
    EXPECT_TRUE(CorvaneConfig::describe(result->error()).contains("No space left on device"))
        << CorvaneConfig::describe(result->error()).toStdString();
    EXPECT_EQ(test::readFile(path("config.json")), original);
}
