#include "Store/CallStore.h"

#include "CallFolders.h"
#include "LogLines.h"
#include "Platform/Simulated/SimFileEventSource.h"
#include "Platform/Simulated/SimProcessInfo.h"
#include "Platform/Simulated/SimTrash.h"
#include "Platform/Simulated/SimUndoStack.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/ManualClock.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace corvane;
using test::callFolder;

namespace {
constexpr std::int32_t otherCopy = 31337;
const ProcessSnapshot otherSnapshot{QString("1000.000001"), QString("/usr/bin/corvane")};

QByteArray otherCopyLock() {
    return LockOwner{otherCopy, otherSnapshot.processStart, otherSnapshot.program, std::nullopt}.encode();
}

// Counts a signal's emissions and keeps the last argument of visibleCallsChanged.
struct Spy {
    int count = 0;
    bool lastFlag = false;
    template <class Signal> Spy(CallStore& store, Signal signal) {
        QObject::connect(&store, signal, [this](auto... args) {
            ++count;
            ((lastFlag = bool(args)), ...);
        });
    }
};

QStringList idsOf(const QList<CallRecord>& records) {
    QStringList ids;
    for (const auto& record : records)
        ids.append(record.id());
    return ids;
}

class CallStoreTest : public testing::Test {
protected:
    CallStoreTest() {
        const LockOwner& self = ProcessIdentity::current();
        processes.setRunning(self.pid, ProcessSnapshot{self.processStart, self.program});
        QObject::connect(&store, &CallStore::scanFinished, [this] { ++finished; });
    }

    // Waits for the finish step of the n-th scan since the store was made.
    void waitForScans(int n) {
        ASSERT_TRUE(test::processEventsUntil([&] { return finished >= n; })) << n;
    }
    void reloadAndWait() {
        const int target = finished + 1;
        store.reload();
        waitForScans(target);
    }
    // Lets a search pass run and waits for its answer.
    void answerSearch() {
        clock.advance(0.15);
        ASSERT_TRUE(test::processEventsUntil([&] { return !store.searching(); }));
    }

    ManualClock clock;
    SimFileEventSource events;
    SimTrash trash{test::home() + "/sim-trash"};
    SimProcessInfo processes{ProcessIdentity::current().pid};
    std::shared_ptr<CallScanCache> cache =
        std::make_shared<CallScanCache>(test::callsDirectory(), LockFile::lookup(processes));
    CallStore store{cache, CallStore::Services{&clock, &events, &trash}};
    int finished = 0;
};
} // namespace

TEST_F(CallStoreTest, HandleRescansOnlyForFilesTheStoreReadsAndCallFoldersComingAndGoing) {
    using F = FileEvent;
    const QString folder = callFolder("c");
    struct Case {
        const char* name;
        QList<StoreFileEvent> batch;
        int scans;
    };
    const Case cases[] = {
        {"summary.md", {{folder + "/summary.md", F::modified}}, 0},
        {"mic.caf", {{folder + "/mic.caf", F::created | F::modified}}, 0},
        {"huddle.jsonl and a temporary file",
         {{folder + "/huddle.jsonl", F::modified}, {folder + "/meta.json.tmp", F::created}},
         0},
        {"actions.json", {{folder + "/actions.json", F::renamed}}, 1},
        {"processing lock", {{folder + "/.processing.lock", F::removed}}, 1},
        {"meta.json whatever the kind", {{folder + "/meta.json", F::attributes}}, 1},
        {"folder created", {{folder, F::isDirectory | F::created}}, 1},
        {"folder removed", {{folder, F::isDirectory | F::removed}}, 1},
        {"folder renamed", {{folder, F::isDirectory | F::renamed}}, 1},
        {"folder attributes only", {{folder, F::isDirectory | F::attributes}}, 0},
        {"events lost", {{test::callsDirectory(), F::mustRescan}}, 1},
        {"one scan for a whole batch",
         {{folder + "/summary.md", F::modified},
          {folder + "/meta.json", F::modified},
          {folder, F::isDirectory | F::created}},
         1},
    };
    for (const Case& c : cases) {
        const int before = store.scansStarted();
        store.handle(c.batch);
        EXPECT_EQ(store.scansStarted() - before, c.scans) << c.name;
        waitForScans(store.scansStarted());
    }
}

TEST_F(CallStoreTest, StartingTwiceMakesOneStreamOneTimerAndOneScan) {
    store.startRefreshing(30);
    store.startRefreshing(30);
    EXPECT_EQ(events.watchesStarted(), 1);
    EXPECT_EQ(events.lastLatency(), 0.5);
    EXPECT_EQ(clock.pendingTimers(), 1);
    EXPECT_EQ(store.scansStarted(), 1);
    waitForScans(1);

    // The stream's batches reach the store.
    test::makeCall("new", "done");
    events.send({{callFolder("new"), FileEvent::isDirectory | FileEvent::created}});
    waitForScans(2);
    EXPECT_EQ(idsOf(store.calls()), QStringList({"new"}));
}

TEST_F(CallStoreTest, TheTimerRunsAtLeastEveryThirtySecondsAndCatchesWhatNoEventTold) {
    for (const double interval : {5.0, 60.0}) {
        ManualClock timers;
        SimFileEventSource refusing;
        refusing.refuseWatches(true);
        auto localCache =
            std::make_shared<CallScanCache>(test::callsDirectory(), LockFile::lookup(processes));
        CallStore local(localCache, CallStore::Services{&timers, &refusing, &trash});
        int done = 0;
        QObject::connect(&local, &CallStore::scanFinished, [&] { ++done; });
        local.startRefreshing(interval);
        ASSERT_TRUE(test::processEventsUntil([&] { return done == 1; }));

        const QString name = QString("call-%1").arg(interval);
        test::makeCall(name, "done");
        const double period = std::max(interval, 30.0);
        timers.advance(period - 0.5);
        local.settle();
        EXPECT_EQ(local.scansStarted(), 1) << interval;
        timers.advance(0.5);
        ASSERT_TRUE(test::processEventsUntil([&] { return done == 2; })) << interval;
        EXPECT_TRUE(local.record(name)) << interval;

        // Nothing changed: the check starts no scan.
        timers.advance(period);
        local.settle();
        EXPECT_EQ(local.scansStarted(), 2) << interval;
        ASSERT_TRUE(QDir(callFolder(name)).removeRecursively());
    }
}

TEST_F(CallStoreTest, ReloadsDuringAScanLeadToExactlyOneMore) {
    test::makeCall("a", "done");
    store.reload();
    for (int i = 0; i < 10; ++i)
        store.reload();
    EXPECT_EQ(store.scansStarted(), 1);
    waitForScans(2);
    store.settle();
    EXPECT_EQ(store.scansStarted(), 2);
    EXPECT_EQ(finished, 2);
}

TEST_F(CallStoreTest, AnUnchangedScanPublishesNothing) {
    test::makeCall("a", "done");
    Spy calls(store, &CallStore::callsChanged);
    Spy visible(store, &CallStore::visibleCallsChanged);
    reloadAndWait();
    EXPECT_EQ(calls.count, 1);
    ASSERT_EQ(visible.count, 1);
    EXPECT_TRUE(visible.lastFlag) << "new calls arrive animated";
    reloadAndWait();
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(visible.count, 1);
}

// Start-up can be read from the log: every scan says how many calls it listed, how long it took
// and whether it read every folder; the search index says when it is ready.
TEST_F(CallStoreTest, ScansAndTheSearchIndexSayInTheLogWhenTheyAreDone) {
    test::makeCall("a", "done");
    test::makeCall("b", "done");
    reloadAndWait();
    reloadAndWait();
    const QRegularExpression shape(R"(^INFO (scan finished: 2 calls in \d+ ms \((full read|rescan)\)|)"
                                   R"(search index ready: 2 calls, 0 indexed in \d+ ms)$)");
    QStringList lines = test::logLines("scan finished:") + test::logLines("search index ready:");
    for (const QString& line : lines)
        EXPECT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
    lines = test::logLines("scan finished:");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith("(full read)"));
    EXPECT_EQ(test::logLines("search index ready:").size(), 1) << "an unchanged index is announced once";
}

// A start over a home copied with cp -a, or with cp -r (new times, same contents), indexes no
// transcript again, finds the same calls, and says so in the log.
TEST_F(CallStoreTest, AStartOverACopiedHomeIndexesNothingAgainAndSaysSo) {
    const QString original = test::home() + "/original";
    for (const QString name : {"a", "b"}) {
        const QString folder = original + "/calls/" + name;
        ASSERT_TRUE(test::writeFile(folder + "/meta.json", test::metaJson(name, "done")));
        ASSERT_TRUE(test::writeFile(folder + "/transcript.json",
                                    test::transcriptJson({{"Dana", "The budget of " + name + "."}})));
    }
    const auto start = [&](const QString& home) {
        auto homeCache = std::make_shared<CallScanCache>(home + "/calls", LockFile::lookup(processes),
                                                         CallScanCache::HeldTokens{}, nullptr,
                                                         home + "/cache/transcript-index");
        CallStore homeStore(homeCache, CallStore::Services{&clock, &events, &trash});
        homeStore.reload();
        homeStore.settle();
        homeStore.search("budget", SearchScope::transcripts);
        clock.advance(0.15);
        EXPECT_TRUE(test::processEventsUntil([&] { return !homeStore.searching(); }));
        EXPECT_EQ(homeStore.visibleCalls().size(), 2);
        return homeCache->counters().transcriptDecodes;
    };
    const QRegularExpression ready(R"(^INFO search index ready: 2 calls, (\d+) indexed in \d+ ms$)");
    const auto lastIndexed = [&] {
        const QStringList lines = test::logLines("search index ready:");
        const auto found = lines.isEmpty() ? QRegularExpressionMatch() : ready.match(lines.last());
        return found.hasMatch() ? found.captured(1).toInt() : -1;
    };
    EXPECT_EQ(start(original), 2);
    EXPECT_EQ(lastIndexed(), 2);
    for (const char* option : {"-a", "-r"}) {
        SCOPED_TRACE(option);
        const QString copy = test::home() + "/copy" + option;
        ASSERT_EQ(QProcess::execute("cp", {option, original, copy}), 0);
        EXPECT_EQ(start(copy), 0);
        EXPECT_EQ(lastIndexed(), 0);
    }
}

TEST_F(CallStoreTest, AnActiveQueryRunsAgainAfterAScanThatAddsACall) {
    test::makeCall("a", "done");
    reloadAndWait();
    store.search("budget", SearchScope::all);
    answerSearch();
    EXPECT_TRUE(store.visibleCalls().isEmpty());

    ASSERT_TRUE(test::writeFile(callFolder("b") + "/meta.json", test::metaJson("b", "done")));
    ASSERT_TRUE(test::writeFile(callFolder("b") + "/summary.json", test::summaryJson("Budget review")));
    reloadAndWait();
    EXPECT_TRUE(store.searching());
    answerSearch();
    EXPECT_EQ(idsOf(store.visibleCalls()), QStringList({"b"}));
    EXPECT_EQ(store.searchPassesStarted(), 2);

    // With no query a scan runs no pass.
    store.search("", SearchScope::all);
    test::makeCall("c", "done");
    reloadAndWait();
    EXPECT_FALSE(store.searching());
    EXPECT_EQ(store.visibleCalls().size(), 3);
}

TEST_F(CallStoreTest, TheTimerNoticesAProcessingHolderThatDiedWithoutTouchingAFile) {
    test::makeCall("c", "transcribing");
    ASSERT_TRUE(test::writeFile(callFolder("c") + "/.processing.lock", otherCopyLock()));
    processes.setRunning(otherCopy, otherSnapshot);
    store.startRefreshing(30);
    waitForScans(1);
    EXPECT_EQ(store.record("c")->processingOwner, OwnerState::live);

    processes.setGone(otherCopy);
    clock.advance(30);
    waitForScans(2);
    EXPECT_EQ(store.record("c")->processingOwner, OwnerState::stale);
}

TEST_F(CallStoreTest, QueriesWithinThePauseRunOnePassForTheLastOne) {
    test::makeCall("a", "done");
    ASSERT_TRUE(test::writeFile(callFolder("a") + "/summary.json", test::summaryJson("Budget")));
    test::makeCall("b", "done");
    reloadAndWait();
    store.search("b", SearchScope::all);
    clock.advance(0.05);
    store.search("bu", SearchScope::all);
    EXPECT_EQ(store.activeQuery(), "bu");
    EXPECT_EQ(store.visibleCalls().size(), 2) << "the last answered request still filters";
    clock.advance(0.05);
    store.search(" bud ", SearchScope::all);
    answerSearch();
    EXPECT_EQ(store.searchPassesStarted(), 1);
    EXPECT_EQ(store.activeQuery(), "bud");
    EXPECT_EQ(idsOf(store.visibleCalls()), QStringList({"a"}));
    EXPECT_EQ(store.searchMatches().keys(), QStringList({"a"}));

    // The same text in another scope is a new request.
    store.search("bud", SearchScope::transcripts);
    answerSearch();
    EXPECT_EQ(store.searchPassesStarted(), 2);
    EXPECT_TRUE(store.visibleCalls().isEmpty());
}

TEST_F(CallStoreTest, APassThatFinishesAfterANewerQueryIsNotPublished) {
    test::makeCall("a", "done");
    ASSERT_TRUE(test::writeFile(callFolder("a") + "/summary.json", test::summaryJson("Budget")));
    reloadAndWait();
    Spy matches(store, &CallStore::searchMatchesChanged);
    store.search("budget", SearchScope::all);
    clock.advance(0.15); // the pass is on the queue; its answer comes after the next request
    store.search("nothing like it", SearchScope::all);
    answerSearch();
    EXPECT_EQ(store.searchPassesStarted(), 2);
    EXPECT_EQ(matches.count, 0);
    EXPECT_TRUE(store.visibleCalls().isEmpty());
}

TEST_F(CallStoreTest, AQueryOfWhiteSpaceShowsEveryCallAndDropsThePassInFlight) {
    test::makeCall("a", "done");
    test::makeCall("b", "done");
    reloadAndWait();
    store.search("a", SearchScope::all);
    answerSearch();
    store.search("zzz", SearchScope::all);
    clock.advance(0.15);
    store.search(" \n\t", SearchScope::all);
    EXPECT_FALSE(store.searching());
    EXPECT_EQ(store.activeQuery(), "");
    reloadAndWait(); // the scan queues behind the pass, so its answer has come and gone
    EXPECT_EQ(store.visibleCalls().size(), 2);
    EXPECT_TRUE(store.searchMatches().isEmpty());
    EXPECT_FALSE(store.searching());
}

TEST_F(CallStoreTest, AFileEventMakesTheScanLookIntoAFolderWrittenInPlace) {
    // A clock an hour ahead: every folder is old enough for its stamp to be trusted.
    ManualClock later(addingSeconds(Clock::system().now(), 3600));
    auto trusting = std::make_shared<CallScanCache>(test::callsDirectory(), LockFile::lookup(processes),
                                                    CallScanCache::HeldTokens{}, &later);
    CallStore local(trusting, CallStore::Services{&clock, &events, &trash});
    int done = 0;
    QObject::connect(&local, &CallStore::scanFinished, [&] { ++done; });
    test::makeCall("c", "recorded");
    local.reload();
    ASSERT_TRUE(test::processEventsUntil([&] { return done == 1; }));

    const QString meta = callFolder("c") + "/meta.json";
    ASSERT_TRUE(test::writeFile(meta, test::metaJson("c", "transcribing")));
    local.reload();
    ASSERT_TRUE(test::processEventsUntil([&] { return done == 2; }));
    EXPECT_EQ(local.record("c")->meta.status, CallStatus::recorded) << "nothing said the folder changed";

    local.handle({{meta, FileEvent::modified}});
    ASSERT_TRUE(test::processEventsUntil([&] { return done == 3; }));
    EXPECT_EQ(local.record("c")->meta.status, CallStatus::transcribing);

    ASSERT_TRUE(test::writeFile(meta, test::metaJson("c", "summarizing")));
    local.handle({{test::callsDirectory(), FileEvent::mustRescan}});
    ASSERT_TRUE(test::processEventsUntil([&] { return done == 4; }));
    EXPECT_EQ(local.record("c")->meta.status, CallStatus::summarizing);
}

// MARK: folder operations

TEST_F(CallStoreTest, SavingTheChecklistWritesPrettySortedJsonAndReportsFailures) {
    test::makeCall("c", "done");
    reloadAndWait();
    ActionState state;
    state.items = {{"Dana|Draft", true, "2026-03-04T09:15:02Z"}};
    EXPECT_TRUE(store.saveActions(state, "c"));
    const QByteArray written = test::readFile(callFolder("c") + "/actions.json");
    EXPECT_EQ(written, state.encode());
    EXPECT_TRUE(written.indexOf("\"items\"") < written.indexOf("\"version\""));
    EXPECT_TRUE(written.contains("\n        {\n"));
    EXPECT_EQ(store.readActions("c"), state);

    ASSERT_TRUE(QDir(callFolder("c")).removeRecursively());
    Spy errors(store, &CallStore::lastErrorChanged);
    EXPECT_FALSE(store.saveActions(state, "c"));
    ASSERT_TRUE(store.lastError());
    EXPECT_TRUE(store.lastError()->startsWith("Could not save the checklist: "))
        << store.lastError()->toStdString();
    EXPECT_FALSE(QFileInfo::exists(callFolder("c"))) << "the folder is not created";

    QDir().mkpath(callFolder("c"));
    EXPECT_TRUE(store.saveActions(state, "c"));
    EXPECT_EQ(store.lastError(), std::nullopt);
    EXPECT_EQ(errors.count, 2);
}

TEST_F(CallStoreTest, ReadsTranscriptsAndChecklistsAgainOnlyWhenTheFileChanged) {
    test::makeCall("c", "done");
    const QString path = callFolder("c") + "/transcript.json";
    EXPECT_EQ(store.readTranscript("c"), std::nullopt);
    EXPECT_EQ(store.readTranscript("c"), std::nullopt);
    ASSERT_TRUE(test::writeFile(path, test::transcriptJson({{"Dana", "Hello"}})));
    ASSERT_TRUE(store.readTranscript("c"));
    EXPECT_EQ(store.readTranscript("c")->segments[0].text, "Hello");
    test::replaceFile(path, test::transcriptJson({{"Dana", "Changed"}}));
    EXPECT_EQ(store.readTranscript("c")->segments[0].text, "Changed");
    test::replaceFile(path, "broken");
    EXPECT_EQ(store.readTranscript("c"), std::nullopt);
    EXPECT_EQ(store.readActions("c"), std::nullopt);
}

// Read off the main thread, an unchanged file is answered at once from the same cache, a changed
// one once a worker has decoded it, and nothing reaches a reader that is gone.
TEST_F(CallStoreTest, ATranscriptReadOffTheMainThreadIsDecodedOncePerChange) {
    test::makeCall("c", "done");
    const QString path = callFolder("c") + "/transcript.json";
    ASSERT_TRUE(test::writeFile(path, test::transcriptJson({{"Dana", "Hello"}})));
    QObject reader;
    QStringList heard;
    const auto read = [&](QObject* context) {
        store.readTranscript("c", context, [&](std::optional<CallTranscript> transcript) {
            heard.append(transcript ? transcript->segments.value(0).text : QString("(none)"));
        });
    };
    read(&reader);
    EXPECT_TRUE(heard.isEmpty()) << "decoded on the worker, answered later";
    ASSERT_TRUE(test::processEventsUntil([&] { return heard.size() == 1; }));
    EXPECT_EQ(heard, QStringList{"Hello"});
    read(&reader);
    EXPECT_EQ(heard, (QStringList{"Hello", "Hello"})) << "unchanged: at once";
    EXPECT_EQ(store.readTranscript("c")->segments[0].text, "Hello") << "one cache for both reads";

    test::replaceFile(path, test::transcriptJson({{"Dana", "Changed"}}));
    {
        QObject gone;
        read(&gone);
    }
    read(&reader);
    ASSERT_TRUE(test::processEventsUntil([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard.last(), "Changed");
    test::replaceFile(path, "broken");
    read(&reader);
    ASSERT_TRUE(test::processEventsUntil([&] { return heard.size() == 4; }));
    EXPECT_EQ(heard.last(), "(none)");
    QFile::remove(path);
    read(&reader);
    EXPECT_EQ(heard.last(), "(none)") << "no file: at once";
    EXPECT_EQ(heard.size(), 5) << "the reader that went heard nothing";
}

TEST_F(CallStoreTest, AudioIsOnlyAnExistingFileInsideTheCallFolder) {
    ASSERT_TRUE(test::writeFile(test::home() + "/outside.caf", "x"));
    ASSERT_TRUE(test::writeFile(callFolder("c") + "/mic.caf", "x"));
    struct Case {
        std::optional<QString> audioFile;
        bool found;
    };
    for (const Case& c : {Case{std::nullopt, false}, Case{QString("mic.caf"), true},
                          Case{QString("gone.caf"), false}, Case{QString("../../outside.caf"), false},
                          Case{QString(".recording.lock"), false}, Case{QString(""), false}}) {
        CallRecord record;
        record.meta.id = "c";
        record.folderName = "c";
        record.meta.audioFile = c.audioFile;
        const auto url = store.audioURL(record);
        EXPECT_EQ(url.has_value(), c.found) << c.audioFile.value_or("(none)").toStdString();
        if (url) {
            EXPECT_EQ(url->toLocalFile(), callFolder("c") + "/mic.caf");
        }
    }
}

TEST_F(CallStoreTest, ThePlayersSourceIsTheToolsAndNeedsAReadableMetaInsideTheCalls) {
    ASSERT_TRUE(test::writeFile(callFolder("c") + "/meta.json", test::metaJson("c", "recorded")));
    ASSERT_TRUE(test::writeFile(callFolder("c") + "/mic.caf", "x"));
    ASSERT_TRUE(test::writeFile(callFolder("broken") + "/meta.json", "{ broken"));
    ASSERT_TRUE(test::writeFile(callFolder("broken") + "/mic.caf", "x"));
    ASSERT_TRUE(test::writeFile(callFolder("silent") + "/meta.json", test::metaJson("silent", "recorded")));
    const auto recordOf = [](const QString& folder) {
        CallRecord record;
        record.meta.id = folder;
        record.folderName = folder;
        return record;
    };
    const auto found = store.audioSource(recordOf("c"));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found,
              CallAudioSource::locate(callFolder("c"),
                                      QJsonDocument::fromJson(test::metaJson("c", "recorded")).object()));
    EXPECT_EQ(found->tracks().front().path, callFolder("c") + "/mic.caf");
    EXPECT_EQ(store.audioSource(recordOf("broken")), std::nullopt);
    EXPECT_EQ(store.audioSource(recordOf("silent")), std::nullopt);
    EXPECT_EQ(store.audioSource(recordOf("../c")), std::nullopt);
}

TEST_F(CallStoreTest, TitlesAndNoticesFromDiskFallBackStepByStep) {
    QJsonObject withDuration{{"durationSeconds", 95}};
    ASSERT_TRUE(test::writeFile(callFolder("full") + "/meta.json",
                                test::metaJson("full", "done", "2026-03-04T09:15:02Z", withDuration)));
    ASSERT_TRUE(test::writeFile(callFolder("full") + "/summary.json", test::summaryJson("Roadmap")));
    ASSERT_TRUE(test::writeFile(callFolder("summary-only") + "/meta.json", "{ broken"));
    ASSERT_TRUE(
        test::writeFile(callFolder("summary-only") + "/summary.json", test::summaryJson("From the notes")));
    test::makeCall("meta-only", "recording");
    QDir().mkpath(callFolder("empty"));

    EXPECT_EQ(CallStore::titleOnDisk("full"), "Roadmap");
    EXPECT_EQ(CallStore::titleOnDisk("summary-only"), "From the notes");
    EXPECT_EQ(CallStore::titleOnDisk("meta-only"), "Slack call") << "never the live form";
    EXPECT_EQ(CallStore::titleOnDisk("empty"), "empty");
    EXPECT_EQ(CallStore::notesReadyEventOnDisk("full"), NoticeEvent::notesReady("Roadmap", 1, 95.0));
    EXPECT_EQ(CallStore::notesReadyEventOnDisk("summary-only"),
              NoticeEvent::notesReady("From the notes", 1, std::nullopt));
    EXPECT_EQ(CallStore::notesReadyEventOnDisk("meta-only"),
              NoticeEvent::notesReady("Slack call", 0, std::nullopt));

    ASSERT_TRUE(test::writeFile(callFolder("full") + "/summary.md", "# Roadmap\n"));
    EXPECT_EQ(store.summaryMarkdown("full"), "# Roadmap\n");
    EXPECT_EQ(store.summaryMarkdown("empty"), std::nullopt);
}

// MARK: Trash

namespace {
// The desktop Trash inside the test's own home.
class CallStoreTrashTest : public CallStoreTest {
protected:
    CallStoreTrashTest() : savedHome(qgetenv("HOME")) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(test::home() + "/xdg"));
        // The Trash of the partition that holds the home: the sandbox, not the user's.
        qputenv("HOME", QFile::encodeName(test::home()));
    }
    ~CallStoreTrashTest() override {
        qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", savedHome);
    }

    const QByteArray savedHome;

    QString trashFiles() const { return test::home() + "/xdg/Trash/files"; }
    QString trashInfo(const QString& name) const {
        return test::home() + "/xdg/Trash/info/" + name + ".trashinfo";
    }

    CallStore desktop{cache, CallStore::Services{&clock, &events, &Trash::system()}};
    int desktopScans = 0;

    void settle(int scans) {
        ASSERT_TRUE(test::processEventsUntil([&] { return desktopScans >= scans; }));
    }
    void SetUp() override {
        QObject::connect(&desktop, &CallStore::scanFinished, [this] { ++desktopScans; });
    }
};
} // namespace

TEST_F(CallStoreTrashTest, UndoRestoresTheCallAndRedoWaitsForItToBeListedAgain) {
    test::makeCall("c", "done");
    desktop.reload();
    settle(1);
    SimUndoStack undo;
    int restored = 0;
    const auto moved = desktop.moveToTrash("c", &undo, [&] { ++restored; });
    ASSERT_TRUE(moved) << desktop.lastError().value_or("").toStdString();
    EXPECT_TRUE(moved.undoStep);
    EXPECT_FALSE(QFileInfo::exists(callFolder("c")));
    EXPECT_TRUE(QFileInfo::exists(trashFiles() + "/c/meta.json"));
    EXPECT_TRUE(QFileInfo::exists(trashInfo("c")));
    EXPECT_EQ(undo.undoActionName(), "Move to Trash");
    settle(2);
    EXPECT_FALSE(desktop.record("c"));

    ASSERT_TRUE(undo.undo());
    EXPECT_TRUE(QFileInfo::exists(callFolder("c") + "/meta.json"));
    EXPECT_FALSE(QFileInfo::exists(trashInfo("c")));
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(desktop.scansStarted(), 3) << "the restore asks for a rescan";

    // The rescan has not published the call yet.
    EXPECT_FALSE(undo.redo());
    EXPECT_EQ(desktop.lastError(),
              "Wait for recording and processing to finish before moving this call to the Trash.");
    EXPECT_TRUE(QFileInfo::exists(callFolder("c")));
    settle(3);

    // Once listed again, a fresh move can be undone in turn.
    ASSERT_TRUE(desktop.moveToTrash("c", &undo, [&] { ++restored; }));
    settle(4);
    ASSERT_TRUE(undo.undo());
    settle(5);
    ASSERT_TRUE(undo.redo());
    EXPECT_FALSE(QFileInfo::exists(callFolder("c")));
    EXPECT_EQ(desktop.lastError(), std::nullopt);
    settle(6);
    ASSERT_TRUE(undo.undo());
    EXPECT_TRUE(QFileInfo::exists(callFolder("c") + "/meta.json"));
    EXPECT_EQ(restored, 3);
}

TEST_F(CallStoreTrashTest, UndoingAMoveRestoresExactlyThatCall) {
    test::makeCall("a", "done");
    test::makeCall("b", "failed");
    desktop.reload();
    settle(1);
    SimUndoStack undo;
    const auto first = desktop.moveToTrash("a", &undo);
    ASSERT_TRUE(first);
    settle(2);
    ASSERT_TRUE(desktop.moveToTrash("b", &undo));
    settle(3);
    ASSERT_TRUE(undo.undo(*first.undoStep));
    EXPECT_TRUE(QFileInfo::exists(callFolder("a")));
    EXPECT_FALSE(QFileInfo::exists(callFolder("b")));
    EXPECT_EQ(undo.undoActionName(), "Move to Trash") << "b's move is still there to undo";

    // A folder of the same name that came back meanwhile is never overwritten.
    ASSERT_TRUE(QDir().mkpath(callFolder("b")));
    EXPECT_FALSE(undo.undo());
    ASSERT_TRUE(desktop.lastError());
    EXPECT_TRUE(desktop.lastError()->startsWith("Could not restore the call: "));
    EXPECT_TRUE(QFileInfo::exists(trashFiles() + "/b/meta.json"));
}

TEST_F(CallStoreTrashTest, RefusesCallsThatAreNotSettledOrWhoseLocksAreHeld) {
    processes.setRunning(otherCopy, otherSnapshot);
    const LockOwner gone{424242, QString("1.000000"), QString("/bin/gone"), std::nullopt};
    struct Case {
        const char* name;
        const char* status;
        const char* lock;
        QByteArray contents;
        bool moves;
    };
    const Case cases[] = {
        {"summarizing", "summarizing", nullptr, {}, false},
        {"live-processing", "done", ".processing.lock", otherCopyLock(), false},
        {"malformed-recording", "done", ".recording.lock", "{not a lock", false},
        {"stale-locks", "failed", ".processing.lock", gone.encode(), true},
    };
    for (const Case& c : cases) {
        test::makeCall(c.name, c.status);
        if (c.lock) {
            ASSERT_TRUE(test::writeFile(callFolder(c.name) + "/" + c.lock, c.contents));
        }
    }
    desktop.reload();
    settle(1);
    for (const Case& c : cases) {
        EXPECT_EQ(bool(desktop.moveToTrash(c.name)), c.moves) << c.name;
        EXPECT_EQ(QFileInfo::exists(callFolder(c.name)), !c.moves) << c.name;
        if (!c.moves) {
            EXPECT_EQ(desktop.lastError(),
                      "Wait for recording and processing to finish before moving this call to the Trash.");
        }
    }
    EXPECT_FALSE(desktop.moveToTrash("not-listed"));
}

TEST_F(CallStoreTrashTest, AHostileIdNeverReachesOutsideTheCallsFolder) {
    ASSERT_TRUE(test::writeFile(test::home() + "/victim/keep.txt", "mine"));
    ASSERT_TRUE(test::writeFile(callFolder("x") + "/meta.json", test::metaJson("../../victim", "done")));
    ASSERT_TRUE(test::writeFile(callFolder("y") + "/meta.json", test::metaJson("../victim", "done")));
    desktop.reload();
    settle(1);
    EXPECT_TRUE(desktop.calls().isEmpty());
    for (const char* id : {"../../victim", "../victim", "..", "victim"})
        EXPECT_FALSE(desktop.moveToTrash(id)) << id;
    for (const char* id : {"../../victim", "../victim", "..", ".", ""}) {
        EXPECT_FALSE(desktop.saveActions(ActionState{}, id)) << id;
        EXPECT_FALSE(desktop.readActions(id)) << id;
        EXPECT_FALSE(desktop.summaryMarkdown(id)) << id;
    }
    EXPECT_EQ(test::readFile(test::home() + "/victim/keep.txt"), "mine");
    EXPECT_FALSE(QFileInfo::exists(test::home() + "/victim/actions.json"));
    EXPECT_FALSE(QFileInfo::exists(test::home() + "/calls/actions.json"));
    EXPECT_FALSE(QFileInfo::exists(trashFiles()));

    // One error line per folder, not one per scan.
    desktop.reload();
    settle(2);
    Log::waitUntilWritten();
    const QString log = QString::fromUtf8(test::readFile(test::home() + "/logs/app.log"));
    EXPECT_EQ(log.count(" ERROR "), 2) << log.toStdString();
    EXPECT_TRUE(log.contains("../../victim"));
}

TEST_F(CallStoreTest, TrashFailuresAreReportedAndAMoveWithoutUndoRegistersNothing) {
    test::makeCall("a", "done");
    test::makeCall("b", "done");
    reloadAndWait();
    trash.failNextMove("Permission denied");
    EXPECT_FALSE(store.moveToTrash("a"));
    EXPECT_EQ(store.lastError(), "Could not move the call to the Trash: Permission denied");
    EXPECT_TRUE(QFileInfo::exists(callFolder("a")));

    const auto moved = store.moveToTrash("a");
    EXPECT_TRUE(moved);
    EXPECT_FALSE(moved.undoStep);
    EXPECT_EQ(store.lastError(), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(trash.folder() + "/a/meta.json"));
}

// MARK: real file events

TEST(CallStoreInotify, PublishesANewCallFolderAndRepublishesAChangedMeta) {
    QDir().mkpath(test::callsDirectory());
    ManualClock clock;
    auto cache = std::make_shared<CallScanCache>(test::callsDirectory());
    CallStore store(cache, CallStore::Services{&clock, &FileEventSource::system(), &Trash::system()});
    store.startRefreshing(30);
    EXPECT_EQ(store.scansStarted(), 1);

    test::makeCall("new-call", "recorded");
    ASSERT_TRUE(test::processEventsUntil([&] { return store.record("new-call").has_value(); }));

    // The tool's summary.md is not a file the store reads. A stream of the test's own tells when
    // the kernel has reported it.
    bool seen = false;
    auto own = FileEventSource::system().watch(test::callsDirectory(), 0, [&](const QList<FileEvent>& batch) {
        for (const auto& event : batch)
            seen = seen || event.path.endsWith("/summary.md");
    });
    ASSERT_TRUE(own);
    test::processEventsUntil([] { return false; }, 700); // the folder's own events have been handled
    const int scans = store.scansStarted();
    ASSERT_TRUE(test::writeFile(test::callFolder("new-call") + "/summary.md", "# Notes\n"));
    ASSERT_TRUE(test::processEventsUntil([&] { return seen; }));
    test::processEventsUntil([] { return false; }, 700); // past the store's batching latency
    EXPECT_EQ(store.scansStarted(), scans);

    test::replaceFile(test::callFolder("new-call") + "/meta.json", test::metaJson("new-call", "done"));
    ASSERT_TRUE(test::processEventsUntil([&] {
        return store.record("new-call") && store.record("new-call")->meta.status == CallStatus::done;
    }));
}

TEST_F(CallStoreTest, TheTimerRereadsTheFilesOfFoldersWithoutAWatchAndOnlyThose) {
    ManualClock timers;
    // Far enough ahead that every folder made now counts as settled, so an unchanged folder stamp is
    // trusted as it is in a library that has stood for a while.
    ManualClock later(addingSeconds(Clock::system().now(), 60));
    SimFileEventSource source;
    source.setUnwatchedSubfolders({"unwatched"});
    auto localCache = std::make_shared<CallScanCache>(test::callsDirectory(), LockFile::lookup(processes),
                                                      CallScanCache::HeldTokens{}, &later);
    CallStore local(localCache, CallStore::Services{&timers, &source, &trash});
    int done = 0;
    QObject::connect(&local, &CallStore::scanFinished, [&] { ++done; });
    test::makeCall("unwatched", "recorded");
    test::makeCall("watched", "recorded");
    local.startRefreshing(30);
    ASSERT_TRUE(test::processEventsUntil([&] { return done == 1; }));
    const int decodes = localCache->counters().metaDecodes;

    // Rewritten in place, as an editor or a sync client does: no entry of either folder changes.
    for (const QString name : {"unwatched", "watched"}) {
        QFile file(callFolder(name) + "/meta.json");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        file.write(test::metaJson(name, "done"));
    }
    timers.advance(30);
    ASSERT_TRUE(test::processEventsUntil([&] { return done == 2; }));
    EXPECT_EQ(local.record("unwatched")->meta.status, CallStatus::done);
    // A watched folder tells by its event; the timer does not visit it.
    EXPECT_EQ(local.record("watched")->meta.status, CallStatus::recorded);
    EXPECT_EQ(localCache->counters().metaDecodes, decodes + 1);

    // Nothing changed since: the timer starts no scan.
    timers.advance(30);
    local.settle();
    EXPECT_EQ(local.scansStarted(), 2);
}
