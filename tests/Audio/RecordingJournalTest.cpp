#include "Audio/RecordingJournal.h"

#include "Support/Foundation/Timestamps.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

const Date start = dateFromSecondsSince1970(1'800'000'000.0);

Date at(double seconds) {
    return addingSeconds(start, seconds);
}

QString stamp(double seconds) {
    return Timestamps::string(at(seconds));
}

// A journal on a real folder whose writes are counted and can be made to fail.
class RecordingJournalSteps : public testing::Test {
protected:
    void SetUp() override {
        directory = test::home() + "/calls/2027-01-15-0800-slack-abcdef";
        ASSERT_TRUE(QDir().mkpath(directory));
        journal = std::make_unique<RecordingJournal>(
            "2027-01-15-0800-slack-abcdef", directory, start, "Slack", QString("com.tinyspeck.slackmacgap"),
            [this](const QByteArray& bytes, const QString& path) -> std::expected<void, PlatformError> {
                ++writes;
                if (failWrites)
                    return std::unexpected(PlatformError{"No space left on device", {}});
                return RecordingJournal::atomicWrite(bytes, path);
            });
        auto lease = RecordingLease::take(directory);
        ASSERT_TRUE(lease);
        lockPath = (*lease)->path();
        journal->setLease(std::move(*lease));
    }

    QJsonObject meta() const {
        return QJsonDocument::fromJson(test::readFile(directory + "/meta.json")).object();
    }
    QJsonObject track(const char* name) const { return meta()["tracks"].toObject()[name].toObject(); }

    QString directory;
    QString lockPath;
    std::unique_ptr<RecordingJournal> journal;
    int writes = 0;
    bool failWrites = false;
};

} // namespace

TEST_F(RecordingJournalSteps, WritesEveryStepOfARecording) {
    ASSERT_TRUE(journal->writeRecording());
    EXPECT_EQ(meta()["status"].toString(), "recording");
    EXPECT_EQ(meta()["startedAt"].toString(), stamp(0));
    EXPECT_EQ(meta()["source"].toObject()["bundleId"].toString(), "com.tinyspeck.slackmacgap");
    EXPECT_TRUE(meta()["tracks"].toObject().isEmpty());
    EXPECT_FALSE(meta().contains("endedAt") || meta().contains("endedBy") ||
                 meta().contains("durationSeconds"));

    journal->registerTrack(RecordedTrack::mic, QString("USB Headset"));
    ASSERT_TRUE(journal->writeRecording());
    EXPECT_EQ(track("mic")["file"].toString(), "mic.caf");
    EXPECT_EQ(track("mic")["startedAt"].toString(), stamp(0)) << "no buffer yet: the call's own start";
    EXPECT_EQ(track("mic")["device"].toString(), "USB Headset");
    EXPECT_FALSE(meta()["tracks"].toObject().contains("system"));

    journal->registerTrack(RecordedTrack::system, std::nullopt);
    ASSERT_TRUE(journal->writeRecording());
    EXPECT_FALSE(track("system").contains("device"));
    EXPECT_EQ(writes, 3);

    ASSERT_TRUE(journal->publishFirstBuffer(RecordedTrack::system, at(0.5)));
    EXPECT_EQ(writes, 4);
    EXPECT_EQ(track("system")["startedAt"].toString(), stamp(0.5));
    ASSERT_TRUE(journal->publishFirstBuffer(RecordedTrack::system, at(0.9)));
    EXPECT_EQ(writes, 4) << "a track's first buffer is written once";

    // The microphone's first buffer is noted at the stop, without a write of its own.
    journal->noteFirstBuffer(RecordedTrack::mic, at(0.25));
    EXPECT_EQ(writes, 4);
    ASSERT_TRUE(journal->finalize(at(61.5), "call"));
    EXPECT_EQ(writes, 5);
    EXPECT_EQ(meta()["status"].toString(), "recorded");
    EXPECT_EQ(meta()["endedBy"].toString(), "call");
    EXPECT_EQ(meta()["endedAt"].toString(), stamp(61.5));
    EXPECT_DOUBLE_EQ(meta()["durationSeconds"].toDouble(), 61.5);
    EXPECT_EQ(track("mic")["startedAt"].toString(), stamp(0.25));
    EXPECT_EQ(track("system")["startedAt"].toString(), stamp(0.5));
    EXPECT_TRUE(journal->isFinalized());
    EXPECT_FALSE(QFile::exists(lockPath));

    ASSERT_TRUE(journal->finalize(at(70), "stop"));
    ASSERT_TRUE(journal->retryFinalization());
    EXPECT_EQ(writes, 5);
    EXPECT_EQ(meta()["endedBy"].toString(), "call");
}

TEST_F(RecordingJournalSteps, IgnoresBuffersOfTracksThatDidNotStart) {
    journal->noteFirstBuffer(RecordedTrack::mic, at(1));
    ASSERT_TRUE(journal->publishFirstBuffer(RecordedTrack::system, at(1)));
    EXPECT_EQ(writes, 0);
    ASSERT_TRUE(journal->finalize(at(2), "stop"));
    EXPECT_TRUE(meta()["tracks"].toObject().isEmpty());
}

TEST_F(RecordingJournalSteps, AFailedFinalizationKeepsTheLockUntilARetrySucceeds) {
    journal->registerTrack(RecordedTrack::mic, std::nullopt);
    ASSERT_TRUE(journal->writeRecording());

    failWrites = true;
    const auto failed = journal->finalize(at(10), "sleep");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().description(), "No space left on device");
    EXPECT_FALSE(journal->isFinalized());
    EXPECT_TRUE(journal->hasEnded());
    EXPECT_EQ(meta()["status"].toString(), "recording");
    EXPECT_TRUE(QFile::exists(lockPath));
    EXPECT_FALSE(journal->retryFinalization());

    // A first buffer handled after the stop is not written, but the final file carries it.
    failWrites = false;
    const int before = writes;
    ASSERT_TRUE(journal->publishFirstBuffer(RecordedTrack::mic, at(3)));
    EXPECT_EQ(writes, before);
    journal->noteFirstBuffer(RecordedTrack::mic, at(3));

    ASSERT_TRUE(journal->finalize(at(20), "stop"));
    EXPECT_EQ(meta()["status"].toString(), "recorded");
    EXPECT_EQ(meta()["endedBy"].toString(), "sleep");
    EXPECT_EQ(meta()["endedAt"].toString(), stamp(10));
    EXPECT_EQ(track("mic")["startedAt"].toString(), stamp(3));
    EXPECT_FALSE(QFile::exists(lockPath));
}

TEST_F(RecordingJournalSteps, AbandonReleasesTheLeaseAndRemovesTheFolder) {
    ASSERT_TRUE(journal->writeRecording());
    const QString token = journal->lease()->token();
    journal->abandon();
    EXPECT_FALSE(QFileInfo::exists(directory));
    EXPECT_FALSE(RecordingLease::holdsToken(token));
}
