#include "Store/TranscriptIndex.h"

#include "../LogLines.h"
#include "CallFolders.h"
#include "Store/CallScanCache.h"
#include "Store/ContentHash.h"
#include "Store/TranscriptLines.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/ManualClock.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace corvane;

namespace {

constexpr std::int64_t everythingSettled = std::numeric_limits<std::int64_t>::max();

SearchableTranscript searchable(const QByteArray& json) {
    const auto decoded = CallTranscript::decode(json);
    return decoded ? SearchableTranscript(*decoded) : SearchableTranscript::empty();
}

// Indexes the transcript as the call's, through a file as the store does.
void indexAs(TranscriptIndex& index, const QString& call, const QByteArray& json) {
    const QString path = test::home() + "/transcripts/" + call + ".json";
    QDir().mkpath(QFileInfo(path).absolutePath());
    test::replaceFile(path, json);
    index.apply(TranscriptIndex::prepare(index.job(call, path, everythingSettled)));
}

const QList<test::Line> lines = {
    {"Dana", "Let's look at the résumé first.", "mic"},
    {"Others", "Ｆｕｌｌ width and \"quoted\" words: a*b (c) AND d.", "system"},
    {"Kim Lee", "Budget: 10% over, 😀 noted.", "system"},
    {"Dana", "Budget again, and the résumé.", "mic"},
    {"Ana", "ab", "system"},
    {"Obo", "quo uok okk kka; oe", "system"},
    // Folds that change the length: ß to "ss", a ligature to two letters, a combining accent
    // dropped; and a lone surrogate half, which folding keeps.
    {"Straße", "Die Straße ist ﬁnal. Cafe\u0301 au lait.", "system"},
    {"Dana", QString("lone ") + QChar(0xD83D) + " half", "mic"},
    {"Others", "", "mic"},
};

} // namespace

// The index on disk finds exactly the unit the in-memory search finds: the first one in order,
// through its text or its speaker, with our folding.
TEST(TranscriptIndex, FindsTheSameFirstUnitAsASearchOfTheTexts) {
    const QByteArray json = test::transcriptJson(lines);
    const SearchableTranscript transcript = searchable(json);
    TranscriptIndex index;
    indexAs(index, "call", json);
    const QString queries[] = {
        "resume",
        "RÉSUMÉ",
        "full width",
        "\"quoted\"",
        "a*b",
        "(c) and",
        "and d",
        "budget",
        "10%",
        "😀",
        "😀 n",
        "lee",
        "kim l",
        "da",
        "a",
        "b",
        "ab",
        "t's",
        "first. o",
        "zzz",
        "others",
        ":",
        "\"",
        "quokka",
        "oboe",
        "obo",
        "\"\"\"",
        "uok o",
        "strasse",
        "STRASSE",
        "final",
        "fi",
        "cafe",
        "café au",
        "e au",
        "lone",
        QString(QChar(0xD83D)),
        "ss ist",
        "",
        QString::fromUtf8(L10n::text("Others").toUtf8()),
    };
    for (const QString& query : queries) {
        SCOPED_TRACE(query.toStdString());
        const QString folded = TextFolding::folded(query);
        const SearchUnit* expected = folded.isEmpty() ? nullptr : transcript.field.firstUnit(folded);
        const auto found = index.firstUnits(folded);
        ASSERT_EQ(found.contains("call"), expected != nullptr);
        if (expected) {
            EXPECT_EQ(*found.constFind("call"), *expected);
        }
    }
}

TEST(TranscriptIndex, KeepsItsEntriesAcrossOpeningsAndDropsADamagedTail) {
    const QString path = test::home() + "/cache/transcript-index";
    const QString transcriptA = test::home() + "/transcripts/a.json";
    {
        TranscriptIndex index(path);
        ASSERT_TRUE(index.isOnDisk());
        indexAs(index, "a", test::transcriptJson(lines));
        indexAs(index, "b", "not json");
        indexAs(index, "c", test::transcriptJson({{"Dana", "Budget here too."}}));
        index.retain({"a", "b", "c"});
        index.remove("c");
    }
    const qint64 whole = QFileInfo(path).size();
    {
        TranscriptIndex index(path);
        EXPECT_EQ(index.freshness("a", fileStamp(transcriptA)), TranscriptIndex::Freshness::current);
        EXPECT_TRUE(index.contains("b")) << "an unreadable transcript is remembered as such";
        EXPECT_FALSE(index.contains("c"));
        EXPECT_EQ(index.firstUnits("budget").keys(), QStringList{"a"});
        // A call indexed again loses what it had.
        indexAs(index, "a", test::transcriptJson({{"Dana", "Nothing of that."}}));
        EXPECT_TRUE(index.firstUnits("budget").isEmpty());
        indexAs(index, "d", test::transcriptJson({{"Dana", "The budget, at last."}}));
    }
    // Cut off inside the last entry, as a crash while writing leaves it.
    ASSERT_GT(QFileInfo(path).size(), whole);
    QFile file(path);
    ASSERT_TRUE(file.resize(QFileInfo(path).size() - 10));
    {
        TranscriptIndex index(path);
        EXPECT_FALSE(index.contains("d"));
        EXPECT_TRUE(index.contains("a"));
        EXPECT_TRUE(index.firstUnits("budget").isEmpty());
        EXPECT_EQ(index.firstUnits("nothing").keys(), QStringList{"a"});
    }
    // A damaged byte in an entry's text drops that entry and whatever follows it, nothing more.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.lastIndexOf("nothing of that");
    ASSERT_GT(at, 0);
    file.seek(at);
    file.write("N");
    file.close();
    // The entry it had before is older than the file, so the next update indexes the file again.
    TranscriptIndex index(path);
    EXPECT_TRUE(index.contains("b"));
    EXPECT_NE(index.freshness("a", fileStamp(transcriptA)), TranscriptIndex::Freshness::current);
    EXPECT_TRUE(index.firstUnits("nothing").isEmpty());
    EXPECT_EQ(test::logLines("The search index").size(), 2) << "each damage is told";
}

// An index of another layout (the SQLite index of earlier versions, or anything else) is replaced,
// and the former file beside it goes.
TEST(TranscriptIndex, StartsAfreshOverAFileOfAnotherLayoutAndRemovesTheFormerIndex) {
    const QString cache = test::home() + "/cache";
    const QByteArray sqlite = QByteArray("SQLite format 3", 16) + QByteArray(4080, '\x01');
    for (const char* name : {"search-index.sqlite", "search-index.sqlite-wal", "search-index.sqlite-shm"})
        ASSERT_TRUE(test::writeFile(cache + "/" + name, sqlite));
    for (const QByteArray& contents :
         {sqlite, QByteArray(), QByteArray("CORVTIX\n\x09\0\0\0", 12), QByteArray(70000, '\xFF')}) {
        ASSERT_TRUE(test::writeFile(cache + "/transcript-index", contents));
        TranscriptIndex index(cache + "/transcript-index");
        ASSERT_TRUE(index.isOnDisk());
        EXPECT_FALSE(index.contains("a"));
        indexAs(index, "a", test::transcriptJson({{"Dana", "The budget."}}));
        EXPECT_EQ(index.firstUnits("budget").keys(), QStringList{"a"});
    }
    EXPECT_EQ(QDir(cache).entryList(QDir::Files), QStringList{"transcript-index"});
}

// Entries indexed again leave dead ones behind; once they are many and outweigh the rest the file
// is written anew with only the live ones.
TEST(TranscriptIndex, DropsDeadEntriesOnceTheyOutweighTheLiveOnes) {
    const QString path = test::home() + "/cache/transcript-index";
    TranscriptIndex index(path);
    indexAs(index, "small", test::transcriptJson({{"Dana", "A budget."}}));
    const QString words = QString("word ").repeated(200'000);
    for (int round = 0; round < 12; ++round)
        indexAs(index, "large", test::transcriptJson({{"Dana", words + QString::number(round)}}));
    EXPECT_LT(index.fileSize(), 6 * 1'000'000) << "twelve entries of a megabyte were written";
    EXPECT_EQ(QFileInfo(path).size(), index.fileSize());
    EXPECT_EQ(index.firstUnits("word 11").keys(), QStringList{"large"});
    EXPECT_TRUE(index.firstUnits("word 10").isEmpty());
    EXPECT_EQ(index.firstUnits("budget").keys(), QStringList{"small"});
    TranscriptIndex reopened(path);
    EXPECT_EQ(reopened.firstUnits("word 11").keys(), QStringList{"large"});
}

// A cache that starts over a home whose index is on disk reads no transcript again.
TEST(TranscriptIndex, ASecondStartReadsNoTranscriptThatDidNotChange) {
    const QString path = test::home() + "/cache/transcript-index";
    ManualClock later(addingSeconds(Clock::system().now(), 3600));
    test::makeCall("call", "done");
    ASSERT_TRUE(test::writeFile(test::callFolder("call") + "/transcript.json",
                                test::transcriptJson({{"Dana", "Let us talk about budgets."}})));
    {
        CallScanCache cache(test::callsDirectory(), LockFile::lookup(), {}, &later, path);
        cache.updateIndexes(cache.scan());
        EXPECT_EQ(cache.counters().transcriptDecodes, 1);
    }
    CallScanCache cache(test::callsDirectory(), LockFile::lookup(), {}, &later, path);
    cache.updateIndexes(cache.scan());
    EXPECT_EQ(cache.counters().transcriptDecodes, 0);
    EXPECT_EQ(cache.counters().transcriptConfirmations, 0);
    const auto matches = cache.match("budgets", SearchScope::transcripts);
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches.value("call").snippet, "Dana: Let us talk about budgets.");
    EXPECT_TRUE(matches.value("call").transcriptOnly);
}

namespace {
// Calls whose transcripts, titles and notes hit "budget" in different ways, and one that misses.
void makeBudgetCalls() {
    const QList<QList<test::Line>> transcripts = {
        {{"Dana", "The budget, once more."}},
        {{"Dana", "Nothing here."}, {"Budget Office", "A speaker that matches."}},
        {{"Kim", "Nothing at all."}},
        {{"Kim", "Nothing."}, {"Kim", "Then the BUDGET, late."}},
        {},
    };
    for (int i = 0; i < transcripts.size(); ++i) {
        const QString name = QString("call-%1").arg(i);
        test::makeCall(name, "done");
        if (!transcripts[i].isEmpty()) {
            ASSERT_TRUE(test::writeFile(test::callFolder(name) + "/transcript.json",
                                        test::transcriptJson(transcripts[i])));
        }
    }
    ASSERT_TRUE(
        test::writeFile(test::callFolder("call-4") + "/summary.json", test::summaryJson("Budget day")));
}
} // namespace

// A search while the index is still being built reads the calls not indexed yet, so it finds what
// a search after the build finds; with the build in batches and with the build on its own thread.
TEST(TranscriptIndex, ASearchDuringTheBuildFindsWhatASearchAfterItFinds) {
    ManualClock later(addingSeconds(Clock::system().now(), 3600));
    makeBudgetCalls();
    const auto cacheOf = [&](const QString& index) {
        return std::make_unique<CallScanCache>(test::callsDirectory(), LockFile::lookup(),
                                               CallScanCache::HeldTokens{}, &later,
                                               test::home() + "/cache/" + index);
    };
    const auto completeCache = cacheOf("complete");
    CallScanCache& complete = *completeCache;
    complete.updateIndexes(complete.scan());
    ASSERT_TRUE(complete.indexIsComplete());
    const auto expected = complete.match("budget", SearchScope::all);
    ASSERT_EQ(expected.size(), 4);

    const auto batchedCache = cacheOf("batched");
    CallScanCache& batched = *batchedCache;
    batched.setTranscriptBatch(1);
    const auto records = batched.scan();
    EXPECT_TRUE(batched.updateIndexes(records));
    EXPECT_FALSE(batched.indexIsComplete());
    EXPECT_EQ(batched.match("budget", SearchScope::all), expected);
    EXPECT_TRUE(batched.indexIsComplete()) << "what the search read is indexed";
    EXPECT_EQ(batched.counters().transcriptDecodes, 4);
    EXPECT_FALSE(batched.updateIndexes(records));
    EXPECT_EQ(batched.match("budget", SearchScope::all), expected);
    EXPECT_EQ(batched.counters().transcriptDecodes, 4);

    const auto builtCache = cacheOf("built");
    CallScanCache& built = *builtCache;
    auto builder = std::make_shared<TranscriptIndexBuilder>([] {});
    built.setBuilder(builder);
    built.updateIndexes(built.scan());
    EXPECT_EQ(built.match("budget", SearchScope::all), expected);
    builder->waitUntilIdle();
    built.absorbPrepared();
    EXPECT_TRUE(built.indexIsComplete());
    EXPECT_EQ(built.match("budget", SearchScope::transcripts).size(), 3);
    EXPECT_EQ(built.match("budget", SearchScope::all), expected);
    built.setBuilder(nullptr);
}

// With no file for an index anywhere (its own path unusable, no temporary folder), a search reads
// every transcript and still finds what it should.
TEST(TranscriptIndex, WithoutAnyFileForTheIndexASearchReadsTheTranscripts) {
    makeBudgetCalls();
    const QString unusable = test::home() + "/cache/a-folder";
    QDir().mkpath(unusable);
    const QByteArray temporary = qgetenv("TMPDIR");
    // A file where the temporary folder should be.
    ASSERT_TRUE(test::writeFile(test::home() + "/not-a-folder", "x"));
    qputenv("TMPDIR", QFile::encodeName(test::home() + "/not-a-folder"));
    CallScanCache cache(test::callsDirectory(), LockFile::lookup(), {}, nullptr, unusable);
    cache.updateIndexes(cache.scan());
    const bool usable = cache.transcriptIndex().isUsable();
    if (temporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temporary);
    EXPECT_FALSE(usable);
    EXPECT_EQ(cache.match("budget", SearchScope::all).size(), 4);
    EXPECT_EQ(cache.match("budget", SearchScope::transcripts).size(), 3);
    EXPECT_EQ(test::logLines("The search index").size(), 1);
}

// A home copied with its times (cp -a) indexes nothing and reads nothing; one copied without them
// (cp -r) reads each transcript once to confirm its contents and indexes nothing.
TEST(TranscriptIndex, ACopiedHomeIsNotIndexedAgain) {
    ManualClock later(addingSeconds(Clock::system().now(), 3600));
    makeBudgetCalls();
    const QString original = test::home() + "/original";
    QDir().mkpath(original);
    ASSERT_TRUE(QDir().rename(test::callsDirectory(), original + "/calls"));
    QHash<QString, CallSearchMatch> expected;
    {
        CallScanCache cache(original + "/calls", LockFile::lookup(), {}, &later,
                            original + "/cache/transcript-index");
        cache.updateIndexes(cache.scan());
        EXPECT_EQ(cache.counters().transcriptDecodes, 4);
        expected = cache.match("budget", SearchScope::all);
    }
    struct Copy {
        const char* option;
        int confirmations;
    };
    for (const Copy copy : {Copy{"-a", 0}, Copy{"-r", 4}}) {
        SCOPED_TRACE(copy.option);
        const QString home = test::home() + "/copy" + copy.option;
        ASSERT_EQ(QProcess::execute("cp", {copy.option, original, home}), 0);
        CallScanCache cache(home + "/calls", LockFile::lookup(), {}, &later,
                            home + "/cache/transcript-index");
        cache.updateIndexes(cache.scan());
        EXPECT_TRUE(cache.indexIsComplete());
        EXPECT_EQ(cache.counters().transcriptDecodes, 0);
        EXPECT_EQ(cache.counters().transcriptConfirmations, copy.confirmations);
        EXPECT_EQ(cache.match("budget", SearchScope::all), expected);
        cache.updateIndexes(cache.scan());
        EXPECT_EQ(cache.counters().transcriptConfirmations, copy.confirmations) << "confirmed once";
    }
}

// The transcript scanner reads exactly what the decoder reads, or hands the file to it.
TEST(TranscriptLines, ReadsWhatTheDecoderReads) {
    const QString others = "Die anderen";
    const QByteArray valid = test::transcriptJson({{"Dana", "Hello — \"quoted\" \\ and / too", "mic"},
                                                   {"Others", "résumé 😀", "system"},
                                                   {"Others", "x", "mic"}});
    const QByteArray cases[] = {
        valid,
        R"({"segments":[]})",
        R"({"segments":[{"start":1,"end":2.5,"speaker":"A","track":"system","text":"t\u00e9\n\t\"\\\/\b\f\r"}]})",
        R"({"segments":[{"start":1,"end":2,"speaker":"A","track":"mic","text":"\ud83d\ude00 pair"}]})",
        R"({"segments":[{"start":1,"end":2,"speaker":"A","track":"mic","text":"\ud83d lone"}]})",
        R"({"segments":[{"start":1,"end":2,"speaker":"A","track":"mic","text":"\x"}]})",
        R"({"segments":[{"start":1,"end":2,"speaker":"A","track":"mic","text":"a","text":"b"}]})",
        R"({"segments":[{"start":1,"end":2,"speaker":"A","track":"mic","text":"a"}],"segments":[]})",
        R"({"segments":[{"start":1,"end":2,"speaker":"A","track":"mic"}]})",
        R"({"segments":[{"start":1,"end":2,"speaker":null,"track":"mic","text":"a"}]})",
        R"({"segments":[{"start":"1","end":2,"speaker":"A","track":"mic","text":"a"}]})",
        R"({"segments":[{"start":1e400,"end":2,"speaker":"A","track":"mic","text":"a"}]})",
        R"({"segments":[{"start":1e2,"end":2,"speaker":"A","track":"mic","text":"a"}]})",
        R"({"segments":[{"start":1.,"end":2,"speaker":"A","track":"mic","text":"a"}]})",
        R"({"segments":[{"start":01,"end":2,"speaker":"A","track":"mic","text":"a"}]})",
        R"({"segments":[{"start":-0.5,"end":123456789012345678901,"speaker":"A","track":"mic","text":"a"}]})",
        R"({"language":5,"segments":[]})",
        R"({"language":null,"model":"m","x":{"y":[1,true,false,null,"z",{}]},"segments":[]})",
        R"({"segments":[{"start":1,"end":2,"speaker":"A","track":"mic","text":"a","extra":[[[]]]}]})",
        R"({"segments":{}})",
        R"({"segments":[1]})",
        R"([])",
        R"({"segments":[]} trailing)",
        R"({"segments":[],})",
        "\xEF\xBB\xBF{\"segments\":[]}",
        "{\"segments\":[{\"start\":1,\"end\":2,\"speaker\":\"A\",\"track\":\"mic\",\"text\":\"raw\x01tab\t\"}"
        "]}",
        "{\"segments\":[{\"start\":1,\"end\":2,\"speaker\":\"A\",\"track\":\"mic\",\"text\":\"bad \xC3\"}]}",
        "{\"segments\":[{\"start\":1,\"end\":2,\"speaker\":\"A\",\"track\":\"mic\",\"text\":\"\xED\xA0\x80\"}"
        "]}",
        "{\"segments\":[{\"start\":1,\"end\":2,\"speaker\":\"A\",\"track\":\"mic\",\"text\":"
        "\"\xEF\xBF\xBF\xF4\x8F\xBF\xBF\"}]}",
        R"({"s\u0065gments":[{"start":1,"end":2,"speaker":"A","track":"system","text":"escaped key"}]})",
        "",
        "{",
    };
    for (const QByteArray& json : cases) {
        SCOPED_TRACE(json.toStdString());
        EXPECT_EQ(TranscriptLines::read(json, others), TranscriptLines::decoded(json, others));
    }
    const auto read = TranscriptLines::read(valid, others);
    ASSERT_EQ(read.lines.size(), 3);
    EXPECT_EQ(read.lines[1].speaker, others);
    EXPECT_EQ(read.lines[2].speaker, "Others");

    // Damage anywhere in a file: the same answer every time.
    std::mt19937 random(42);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = valid;
        for (int change = 0; change < 1 + round % 3; ++change) {
            const auto at = qsizetype(random() % damaged.size());
            const char bytes[] = {'"', '\\', '{', '}', '[', ']', ',',    ':',
                                  '0', 'e',  '.', '-', ' ', 'n', '\x80', '\xC3'};
            if (random() % 4 == 0)
                damaged.remove(at, 1);
            else
                damaged[at] = bytes[random() % sizeof bytes];
        }
        SCOPED_TRACE(damaged.toStdString());
        ASSERT_EQ(TranscriptLines::read(damaged, others), TranscriptLines::decoded(damaged, others));
    }
}

TEST(TextFolding, FoldsReversiblyAsItFolds) {
    const QString texts[] = {
        "",           "plain words", "Résumé ÉTÉ",  "Ｆｕｌｌ width",
        "Straße ﬁ",   "Cafe\u0301",  "😀 Ünïcödé 𝔸", QString("lone ") + QChar(0xDC00) + QChar(0xD83D),
        "İstanbul ǅ", "ΣΊΣΥΦΟΣ",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QByteArray restore;
        const QString folded = TextFolding::foldReversibly(text, restore);
        EXPECT_EQ(folded, TextFolding::folded(text));
        EXPECT_EQ(TextFolding::unfold(folded, restore), text);
    }
    QByteArray restore;
    EXPECT_EQ(TextFolding::foldReversibly(u"plain words", restore), "plain words");
    EXPECT_TRUE(restore.isEmpty());
    EXPECT_EQ(TextFolding::unfold(u"ab", QByteArray("\x05\x41", 2)), std::nullopt) << "past the end";
}

TEST(ContentHash, IsXXH64) {
    EXPECT_EQ(ContentHash::of(""), 0xEF46DB3751D8E999ULL);
    EXPECT_EQ(ContentHash::of("abc"), 0x44BC2CF5AD770999ULL);
    EXPECT_EQ(ContentHash::of("The quick brown fox jumps over the lazy dog, twice over and over."),
              0x19FCA9F17FBF2695ULL);
    QByteArray bytes;
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    bytes.append("xyz");
    EXPECT_EQ(ContentHash::of(bytes), 0xE921A1B45BD779F8ULL);
}
