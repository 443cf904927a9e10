#include "Store/TranscriptIndex.h"

#include "CallFolders.h"
#include "Store/CallScanCache.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

SearchableTranscript searchable(const QList<test::Line>& lines) {
    return SearchableTranscript(CallTranscript::decode(test::transcriptJson(lines)).value());
}

const QList<test::Line> lines = {
    {"Dana", "Let's look at the résumé first.", "mic"},
    {"Others", "Ｆｕｌｌ width and \"quoted\" words: a*b (c) AND d.", "system"},
    {"Kim Lee", "Budget: 10% over, 😀 noted.", "system"},
    {"Dana", "Budget again, and the résumé.", "mic"},
    {"Ana", "ab", "system"},
    // Every trigram of "quokka" and of "oboe", none of the words: the index alone would find them.
    {"Obo", "quo uok okk kka; oe", "system"},
};

} // namespace

// The index on disk finds exactly the unit the in-memory search finds: the first one in order,
// through its text or its speaker, with our folding and no syntax of the query language.
TEST(TranscriptIndex, FindsTheSameFirstUnitAsASearchOfTheTexts) {
    const SearchableTranscript transcript = searchable(lines);
    TranscriptIndex index;
    index.replace("call", std::nullopt, transcript);
    const char* queries[] = {
        "resume", "RÉSUMÉ", "full width", "\"quoted\"", "a*b",      "(c) and", "and d",
        "budget", "10%",    "😀",          "😀 n",        "lee",      "kim l",   "da",
        "a",      "b",      "ab",         "t's",        "first. o", "zzz",     "others",
        ":",      "\"",     "quokka",     "oboe",       "obo",      "\"\"\"",  "uok o",
    };
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        const QString folded = TextFolding::folded(QString::fromUtf8(query));
        const SearchUnit* expected = transcript.field.firstUnit(folded);
        const auto found = index.firstUnits(folded);
        ASSERT_EQ(found.contains("call"), expected != nullptr);
        if (expected) {
            EXPECT_EQ(*found.constFind("call"), *expected);
        }
    }
}

TEST(TranscriptIndex, KeepsItsCallsAcrossOpeningsAndStartsAfreshFromADamagedFile) {
    const QString path = test::home() + "/cache/search-index.sqlite";
    const FileStamp stamp{1, 2, 3, 4};
    {
        TranscriptIndex index(path);
        ASSERT_TRUE(index.isOnDisk());
        index.replace("a", stamp, searchable(lines));
        index.replace("b", std::nullopt, SearchableTranscript::empty());
        index.replace("c", std::nullopt, searchable({{"Dana", "Budget here too."}}));
        index.retain({"a", "b"});
    }
    {
        TranscriptIndex index(path);
        EXPECT_EQ(index.stamps().value("a"), stamp);
        EXPECT_TRUE(index.stamps().contains("b"));
        EXPECT_FALSE(index.stamps().contains("c"));
        EXPECT_EQ(index.firstUnits("budget").keys(), QStringList{"a"});
        // A call indexed again loses what it had.
        index.replace("a", std::nullopt, searchable({{"Dana", "Nothing of that."}}));
        EXPECT_TRUE(index.firstUnits("budget").isEmpty());
    }

    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    ASSERT_TRUE(test::writeFile(path, QByteArray(8192, 'x')));
    TranscriptIndex index(path);
    EXPECT_TRUE(index.isOnDisk());
    EXPECT_TRUE(index.stamps().isEmpty());
    index.replace("a", std::nullopt, searchable(lines));
    EXPECT_EQ(index.firstUnits("budget").keys(), QStringList{"a"});
}

// A cache that starts over a home whose index is on disk reads no transcript again.
TEST(TranscriptIndex, ASecondStartReadsNoTranscriptThatDidNotChange) {
    const QString path = test::home() + "/cache/search-index.sqlite";
    test::makeCall("call", "done");
    ASSERT_TRUE(test::writeFile(test::callFolder("call") + "/transcript.json",
                                test::transcriptJson({{"Dana", "Let us talk about budgets."}})));
    {
        CallScanCache cache(test::callsDirectory(), LockFile::lookup(), {}, nullptr, path);
        cache.updateIndexes(cache.scan());
        EXPECT_EQ(cache.counters().transcriptDecodes, 1);
    }
    CallScanCache cache(test::callsDirectory(), LockFile::lookup(), {}, nullptr, path);
    cache.updateIndexes(cache.scan());
    EXPECT_EQ(cache.counters().transcriptDecodes, 0);
    const auto matches = cache.match("budgets", SearchScope::transcripts);
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches.value("call").snippet, "Dana: Let us talk about budgets.");
    EXPECT_TRUE(matches.value("call").transcriptOnly);
}

// A large first build goes in batches: each updateIndexes reads at most its share of transcripts
// and says whether calls are left, and the calls it has not reached are simply not found yet.
TEST(TranscriptIndex, AFirstBuildGoesInBatches) {
    for (const char* name : {"a", "b", "c"}) {
        test::makeCall(name, "done");
        ASSERT_TRUE(test::writeFile(test::callFolder(name) + "/transcript.json",
                                    test::transcriptJson({{"Dana", "The budget, once more."}})));
    }
    CallScanCache cache(test::callsDirectory());
    cache.setTranscriptBatch(2);
    const auto records = cache.scan();
    EXPECT_TRUE(cache.updateIndexes(records));
    EXPECT_FALSE(cache.indexIsComplete());
    EXPECT_EQ(cache.match("budget", SearchScope::all).size(), 2);
    EXPECT_TRUE(cache.updateIndexes(records));
    EXPECT_TRUE(cache.indexIsComplete());
    EXPECT_EQ(cache.match("budget", SearchScope::all).size(), 3);
    EXPECT_EQ(cache.counters().transcriptDecodes, 3);
}
