#include "Store/CallScanCache.h"

#include "CallFolders.h"
#include "Platform/Simulated/SimProcessInfo.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Locks/RecordingLease.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;
using test::callFolder;

namespace {
constexpr std::int32_t otherCopy = 31337;
const ProcessSnapshot otherSnapshot{QString("1000.000001"), QString("/usr/bin/corvane-app")};

// A process table in which this process runs as itself and tests start and stop others.
struct Processes {
    SimProcessInfo table{ProcessIdentity::current().pid};
    Processes() {
        const LockOwner& self = ProcessIdentity::current();
        table.setRunning(self.pid, ProcessSnapshot{self.processStart, self.program});
    }
};

QStringList idsOf(const QList<CallRecord>& records) {
    QStringList ids;
    for (const auto& record : records)
        ids.append(record.id());
    return ids;
}

void writeLock(const QString& folder, const char* name, const QByteArray& bytes) {
    ASSERT_TRUE(test::writeFile(callFolder(folder) + '/' + name, bytes));
}

QByteArray otherCopyLock() {
    return LockOwner{otherCopy, otherSnapshot.processStart, otherSnapshot.program, QString("T-1")}.encode();
}

// Waits until the file system's clock has moved past the calls folder's last change, so the next
// change of its entries gives it a new stamp even where times are coarse.
void nextFileTick() {
    const QString probe = test::callsDirectory() + "/../tick";
    const auto changedAt = [](const QString& path) {
        const auto stamp = fileStamp(path);
        return stamp ? std::max(stamp->modifiedNanos, stamp->changedNanos) : 0;
    };
    do
        ASSERT_TRUE(test::writeFile(probe, "tick"));
    while (changedAt(probe) <= changedAt(test::callsDirectory()));
}

class CallScanCacheTest : public testing::Test {
protected:
    Processes processes;
    CallScanCache cache{test::callsDirectory(), LockFile::lookup(processes.table)};

    CallRecord only(const QString& folder) {
        const auto records = cache.scan();
        for (const auto& record : records) {
            if (record.folderName == folder)
                return record;
        }
        ADD_FAILURE() << "no call in " << folder.toStdString();
        return {};
    }
};
} // namespace

TEST_F(CallScanCacheTest, ListsNewestFirstWithUnparsableStartsLastAndAStableTieBreak) {
    test::makeCall("first", "done", "2026-03-04T09:15:02.345Z");
    test::makeCall("second", "done", "2026-03-04T09:15:03Z");
    test::makeCall("unparsable", "done", "yesterday");
    test::makeCall("b-same", "done", "2026-03-04T10:00:00Z");
    test::makeCall("a-same", "done", "2026-03-04T11:00:00+01:00");
    test::makeCall("also-unparsable", "done", "");
    EXPECT_EQ(idsOf(cache.scan()),
              QStringList({"a-same", "b-same", "second", "first", "also-unparsable", "unparsable"}));
}

TEST_F(CallScanCacheTest, ListsOnlyFoldersWithAReadableMetaAndKeepsAnOldRecordWhenItBreaks) {
    test::makeCall("good", "done");
    test::makeCall(".hidden", "done");
    ASSERT_TRUE(test::writeFile(test::callsDirectory() + "/plain-file", "{}"));
    ASSERT_TRUE(test::writeFile(callFolder("never-good") + "/meta.json", R"({"id":"never-good"})"));
    EXPECT_EQ(idsOf(cache.scan()), QStringList({"good"}));

    test::replaceFile(callFolder("good") + "/meta.json", "{ broken");
    const auto records = cache.scan();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].meta.status, CallStatus::done);
}

TEST_F(CallScanCacheTest, ABrokenSummaryNeverHidesTheCall) {
    test::makeCall("call", "done");
    ASSERT_TRUE(test::writeFile(callFolder("call") + "/summary.json", R"({"title":"No other keys"})"));
    const CallRecord record = only("call");
    EXPECT_EQ(record.summary, std::nullopt);
    EXPECT_EQ(record.displayTitle(), "Slack call");

    test::replaceFile(callFolder("call") + "/summary.json", test::summaryJson("Roadmap"));
    EXPECT_EQ(only("call").displayTitle(), "Roadmap");
}

TEST_F(CallScanCacheTest, ASecondScanOfAnUnchangedLibraryDecodesNothing) {
    for (const char* name : {"a", "b", "c"}) {
        test::makeCall(name, "done");
        ASSERT_TRUE(test::writeFile(callFolder(name) + "/summary.json", test::summaryJson(name)));
    }
    const auto first = cache.scan();
    EXPECT_EQ(cache.counters().metaDecodes, 3);
    EXPECT_EQ(cache.counters().summaryDecodes, 3);
    EXPECT_TRUE(cache.lastScanChangedRecords());

    EXPECT_EQ(cache.scan(), first);
    EXPECT_EQ(cache.counters().metaDecodes, 3);
    EXPECT_EQ(cache.counters().summaryDecodes, 3);
    EXPECT_FALSE(cache.lastScanChangedRecords());
}

TEST_F(CallScanCacheTest, ALockFileComingOrGoingDecodesTheCallAgain) {
    test::makeCall("call", "transcribing");
    cache.scan();
    writeLock("call", ".processing.lock", otherCopyLock());
    processes.table.setRunning(otherCopy, otherSnapshot);
    EXPECT_EQ(only("call").processingOwner, OwnerState::live);
    EXPECT_EQ(cache.counters().metaDecodes, 2);

    ASSERT_TRUE(QFile::remove(callFolder("call") + "/.processing.lock"));
    EXPECT_EQ(only("call").processingOwner, OwnerState::none);
    EXPECT_EQ(cache.counters().metaDecodes, 3);
}

TEST_F(CallScanCacheTest, ASettledCallBecomesTrashableWhenItsProcessingHolderDies) {
    test::makeCall("call", "done");
    writeLock("call", ".processing.lock", otherCopyLock());
    processes.table.setRunning(otherCopy, otherSnapshot);
    const CallRecord held = only("call");
    EXPECT_FALSE(held.canMoveToTrash);
    EXPECT_EQ(held.processingOwner, OwnerState::none) << "a settled call's owners are not judged";
    EXPECT_FALSE(cache.ownershipChangedSinceTheLastScan());

    processes.table.setGone(otherCopy);
    EXPECT_TRUE(cache.ownershipChangedSinceTheLastScan());
    const int decodes = cache.counters().metaDecodes;
    EXPECT_TRUE(only("call").canMoveToTrash);
    EXPECT_EQ(cache.counters().metaDecodes, decodes) << "no file changed";
    EXPECT_FALSE(cache.ownershipChangedSinceTheLastScan());
}

TEST_F(CallScanCacheTest, TrashabilityOfSettledCallsFollowsBothLocks) {
    struct Case {
        const char* name;
        QByteArray processingLock; // empty: none
        QByteArray recordingLock;
        bool trashable;
    };
    const LockOwner gone{424242, QString("1.000000"), QString("/bin/gone"), std::nullopt};
    const Case cases[] = {
        {"no-locks", {}, {}, true},
        {"stale-both", gone.encode(), gone.encode(), true},
        {"live-processing", otherCopyLock(), {}, false},
        {"malformed-processing", "garbage", {}, false},
        {"malformed-recording", {}, "garbage", false},
        {"live-recording", gone.encode(), otherCopyLock(), false},
    };
    processes.table.setRunning(otherCopy, otherSnapshot);
    for (const Case& c : cases) {
        test::makeCall(c.name, "failed");
        if (!c.processingLock.isEmpty())
            writeLock(c.name, ".processing.lock", c.processingLock);
        if (!c.recordingLock.isEmpty())
            writeLock(c.name, ".recording.lock", c.recordingLock);
    }
    const auto records = cache.scan();
    for (const Case& c : cases) {
        const auto it =
            std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.id() == c.name; });
        ASSERT_NE(it, records.end());
        EXPECT_EQ(it->canMoveToTrash, c.trashable) << c.name;
    }
}

TEST_F(CallScanCacheTest, RecordingOwnershipTellsWhoHoldsTheLock) {
    processes.table.setRunning(otherCopy, otherSnapshot);
    test::makeCall("owned", "recording");
    auto lease = RecordingLease::take(callFolder("owned"));
    ASSERT_TRUE(lease);
    test::makeCall("withdrawn", "recording");
    LockOwner mine = ProcessIdentity::current();
    mine.token = "00000000-0000-0000-0000-000000000000";
    writeLock("withdrawn", ".recording.lock", mine.encode());
    test::makeCall("elsewhere", "recording");
    writeLock("elsewhere", ".recording.lock", otherCopyLock());
    test::makeCall("malformed", "recording");
    writeLock("malformed", ".recording.lock", "{");
    test::makeCall("unlocked", "recording");
    test::makeCall("finalized", "recorded");
    writeLock("finalized", ".recording.lock", otherCopyLock());

    struct Case {
        const char* name;
        RecordingOwnership expected;
    };
    for (const Case c :
         {Case{"owned", RecordingOwnership::ownedHere}, Case{"withdrawn", RecordingOwnership::stale},
          Case{"elsewhere", RecordingOwnership::liveElsewhere},
          Case{"malformed", RecordingOwnership::unknown}, Case{"unlocked", RecordingOwnership::none},
          Case{"finalized", RecordingOwnership::none}})
        EXPECT_EQ(only(c.name).recordingOwnership, c.expected) << c.name;

    // The token leaves the held set while the file stays: stale at the next scan, no file changed.
    const QString lockPath = (*lease)->path();
    const QByteArray bytes = test::readFile(lockPath);
    (*lease)->release();
    ASSERT_TRUE(test::writeFile(lockPath, bytes));
    EXPECT_EQ(only("owned").recordingOwnership, RecordingOwnership::stale);
}

TEST_F(CallScanCacheTest, AnUnsafeCallIdIsLeftOutAndReportedOncePerChange) {
    test::makeCall("good", "done");
    for (const char* id : {"../../victim", "", ".", "..", ".hidden", "-rf", "a/b"})
        ASSERT_TRUE(
            test::writeFile(callFolder(QString("bad-%1").arg(QString(id).toUtf8().toHex())) + "/meta.json",
                            test::metaJson(id, "done")));
    EXPECT_EQ(idsOf(cache.scan()), QStringList({"good"}));
    EXPECT_EQ(cache.takeRefusals().size(), 7);
    const int decodes = cache.counters().metaDecodes;
    cache.scan();
    EXPECT_TRUE(cache.takeRefusals().isEmpty());
    EXPECT_EQ(cache.counters().metaDecodes, decodes);

    test::replaceFile(callFolder(QString("bad-") + QByteArray("-rf").toHex()) + "/meta.json",
                      test::metaJson("--force", "done"));
    cache.scan();
    EXPECT_EQ(cache.takeRefusals().size(), 1);
}

TEST_F(CallScanCacheTest, OneFolderPerCallIdIsListedAndEachCopyIsReportedOnce) {
    // Folder name, id in its meta.json: a copy sorting before its original, and two copies
    // of a call whose own folder is gone.
    const std::pair<const char*, const char*> folders[] = {
        {"call", "call"}, {"a copy of call", "call"}, {"z-2", "gone"}, {"z-1", "gone"}};
    for (const auto& [name, id] : folders)
        ASSERT_TRUE(test::writeFile(callFolder(name) + "/meta.json", test::metaJson(id, "done")));
    QStringList listed;
    for (const auto& record : cache.scan())
        listed.append(record.folderName);
    listed.sort();
    EXPECT_EQ(listed, QStringList({"call", "z-1"}));
    QStringList refused;
    for (const auto& refusal : cache.takeRefusals())
        refused.append(refusal.folderName);
    refused.sort();
    EXPECT_EQ(refused, QStringList({"a copy of call", "z-2"}));

    test::makeCall("another", "done");
    EXPECT_EQ(cache.scan().size(), 3);
    EXPECT_TRUE(cache.takeRefusals().isEmpty());
}

TEST_F(CallScanCacheTest, RemovingAFolderDropsItsCallAndIndex) {
    test::makeCall("a", "done");
    test::makeCall("b", "done");
    cache.updateIndexes(cache.scan());
    ASSERT_NE(cache.index("a"), nullptr);
    ASSERT_TRUE(QDir(callFolder("a")).removeRecursively());
    EXPECT_EQ(idsOf(cache.scan()), QStringList({"b"}));
    EXPECT_TRUE(cache.lastScanChangedRecords());
    EXPECT_EQ(cache.index("a"), nullptr);
}

TEST_F(CallScanCacheTest, IndexesAreRebuiltOnlyWhenTheRecordOrTheTranscriptChanged) {
    test::makeCall("call", "done");
    const QString transcript = callFolder("call") + "/transcript.json";
    ASSERT_TRUE(test::writeFile(transcript, test::transcriptJson({{"Dana", "Let us talk about budgets."}})));
    EXPECT_TRUE(cache.updateIndexes(cache.scan()));
    EXPECT_EQ(cache.counters().transcriptDecodes, 1);
    EXPECT_EQ(cache.match("budget", SearchScope::transcripts).size(), 1);

    EXPECT_FALSE(cache.updateIndexes(cache.scan()));
    EXPECT_EQ(cache.counters().transcriptDecodes, 1);

    test::replaceFile(transcript, "not json");
    EXPECT_TRUE(cache.updateIndexes(cache.scan()));
    EXPECT_EQ(cache.match("budget", SearchScope::transcripts).size(), 0);
    EXPECT_FALSE(cache.updateIndexes(cache.scan())) << "an unreadable transcript is not read again";
    EXPECT_EQ(cache.counters().transcriptDecodes, 2);

    test::replaceFile(transcript, test::transcriptJson({{"Dana", "Budgets again."}}));
    EXPECT_TRUE(cache.updateIndexes(cache.scan()));
    EXPECT_EQ(cache.match("budget", SearchScope::transcripts).size(), 1);
    ASSERT_TRUE(QFile::remove(transcript));
    EXPECT_TRUE(cache.updateIndexes(cache.scan()));
    EXPECT_EQ(cache.match("budget", SearchScope::transcripts).size(), 0);

    // Only the trash eligibility changes: the index is rebuilt all the same.
    writeLock("call", ".processing.lock", otherCopyLock());
    processes.table.setRunning(otherCopy, otherSnapshot);
    EXPECT_TRUE(cache.updateIndexes(cache.scan()));
}

TEST_F(CallScanCacheTest, AnOldUnchangedFolderIsTrustedUntilAnEventMarksIt) {
    // A clock an hour ahead makes every folder old enough to be trusted.
    ManualClock later(addingSeconds(Clock::system().now(), 3600));
    CallScanCache trusting(test::callsDirectory(), LockFile::lookup(processes.table), {}, &later);
    test::makeCall("call", "recorded");
    ASSERT_EQ(trusting.scan().size(), 1);

    // Written in place: the folder's stamp stays, so only a mark makes the scan look.
    const QString meta = callFolder("call") + "/meta.json";
    ASSERT_TRUE(test::writeFile(meta, test::metaJson("call", "transcribing")));
    EXPECT_EQ(trusting.scan()[0].meta.status, CallStatus::recorded);
    trusting.markChanged({"call"});
    EXPECT_EQ(trusting.scan()[0].meta.status, CallStatus::transcribing);

    // Replaced by a rename, or a lock appearing: the folder's stamp changes by itself.
    test::replaceFile(meta, test::metaJson("call", "done"));
    EXPECT_EQ(trusting.scan()[0].meta.status, CallStatus::done);
    writeLock("call", ".processing.lock", otherCopyLock());
    processes.table.setRunning(otherCopy, otherSnapshot);
    EXPECT_FALSE(trusting.scan()[0].canMoveToTrash);

    ASSERT_TRUE(test::writeFile(meta, test::metaJson("call", "failed")));
    trusting.markAllChanged();
    EXPECT_EQ(trusting.scan()[0].meta.status, CallStatus::failed);
}

TEST_F(CallScanCacheTest, AnOldUnchangedCallsFolderIsNotListedAgainButEveryEntryChangeIsSeen) {
    ManualClock later(addingSeconds(Clock::system().now(), 3600));
    CallScanCache trusting(test::callsDirectory(), LockFile::lookup(processes.table), {}, &later);
    test::makeCall("a", "done");
    test::makeCall("b", "done");
    ASSERT_EQ(trusting.scan().size(), 2);
    const int listings = trusting.counters().listings;
    const int metaDecodes = trusting.counters().metaDecodes;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(trusting.scan().size(), 2);
    EXPECT_EQ(trusting.counters().listings, listings) << "an unchanged calls folder is not read again";
    EXPECT_EQ(trusting.counters().metaDecodes, metaDecodes) << "nor any unchanged call folder";

    // A call folder renamed into the calls folder, one renamed within it, and one removed.
    const QString outside = QDir(test::callsDirectory()).filePath("../staging");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(test::writeFile(outside + "/meta.json", test::metaJson("c", "done")));
    nextFileTick();
    ASSERT_TRUE(QDir().rename(outside, callFolder("c")));
    EXPECT_EQ(idsOf(trusting.scan()).size(), 3);
    nextFileTick();
    ASSERT_TRUE(QDir().rename(callFolder("a"), callFolder(".a-hidden")));
    EXPECT_EQ(trusting.scan().size(), 2);
    nextFileTick();
    ASSERT_TRUE(QDir(callFolder("b")).removeRecursively());
    const QList<CallRecord> left = trusting.scan();
    EXPECT_EQ(idsOf(left), QStringList{"c"});
    EXPECT_EQ(trusting.counters().listings, listings + 3);

    // A file replaced inside a listed folder changes that folder's stamp, not the calls folder's.
    nextFileTick();
    test::replaceFile(callFolder("c") + "/meta.json", test::metaJson("c", "failed"));
    EXPECT_EQ(trusting.scan()[0].meta.status, CallStatus::failed);
    EXPECT_EQ(trusting.counters().listings, listings + 3);
}
