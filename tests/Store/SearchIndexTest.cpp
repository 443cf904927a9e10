#include "Store/SearchIndex.h"
#include "Store/SearchResults.h"
#include "Store/SearchSnippet.h"
#include "Store/TextFolding.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
CallRecord record(const QString& id, std::optional<QString> title = std::nullopt,
                  std::optional<CallSummary> summary = std::nullopt) {
    CallRecord r;
    r.meta.id = id;
    r.meta.source.name = "Slack";
    r.meta.startedAt = "2026-03-04T09:15:02.345Z";
    r.meta.status = CallStatus::done;
    r.meta.title = std::move(title);
    r.summary = std::move(summary);
    r.folderName = id;
    return r;
}

CallSummary summaryWith(QString overview) {
    CallSummary s;
    s.title = "Summary title only";
    s.overview = std::move(overview);
    s.actionItems = {{"Dana", "Send the deck", QString("next Thursday")}};
    return s;
}

SearchableTranscript transcriptOf(QList<CallTranscript::Segment> segments) {
    CallTranscript t;
    t.segments = std::move(segments);
    return SearchableTranscript(t);
}

QString repeated(const char* word, int times) {
    QStringList words;
    for (int i = 0; i < times; ++i)
        words.append(word);
    return words.join(' ');
}
} // namespace

TEST(TextFolding, IgnoresCaseDiacriticsAndWidthAndMapsBackToTheOriginal) {
    struct Case {
        QString text;
        QString query;
        QString matched; // the part of the text the hit stands for
    };
    const Case cases[] = {
        {"My Résumé, finally", "resume", "Résumé"},
        {"RESUME", "résumé", "RESUME"},
        {QString::fromUtf8("re\xcc\x81sume\xcc\x81 done"), "resume",
         QString::fromUtf8("re\xcc\x81sume\xcc\x81")},
        {QString::fromUtf8("Ｃｏｒｖａｎｅ notes"), "corvane", QString::fromUtf8("Ｃｏｒｖａｎｅ")},
        {"Corvane notes", QString::fromUtf8("ＣＯＲＶＡＮＥ"), "Corvane"},
        {QString::fromUtf8("the \xef\xac\x81nal \xef\xac\x81le"), "file",
         QString::fromUtf8("\xef\xac\x81le")},
        {QString::fromUtf8("Straße ÉTÉ"), "ete", QString::fromUtf8("ÉTÉ")},
        {QString::fromUtf8("emoji 😀 then Zoë"), "zoe", QString::fromUtf8("Zoë")},
    };
    for (const Case& c : cases) {
        const FoldedText folded = TextFolding::fold(c.text);
        const QString query = TextFolding::folded(c.query);
        const qsizetype at = folded.folded.indexOf(query);
        ASSERT_GE(at, 0) << c.text.toStdString() << " / " << c.query.toStdString();
        const TextRange range = folded.original(c.text, {at, query.size()});
        EXPECT_EQ(c.text.mid(range.start, range.length), c.matched) << c.text.toStdString();
    }
    EXPECT_TRUE(TextFolding::fold(QString("Plain ASCII")).isOneToOne());
    EXPECT_FALSE(TextFolding::fold(QString::fromUtf8("\xef\xac\x81")).isOneToOne());
}

TEST(SearchIndex, ScopesChooseNotesThenTranscriptThenTitle) {
    const SearchIndex index(record("c", QString("Budget review"), summaryWith("Hiring plans for May.")),
                            transcriptOf({{0, 4, "Dana", "system", "We need a budget for hiring."}}));
    struct Case {
        const char* query;
        SearchScope scope;
        bool matches;
        std::optional<QString> snippet;
        bool transcriptOnly;
    };
    const Case cases[] = {
        {"budget", SearchScope::all, true, QString("Dana: We need a budget for hiring."), false},
        {"budget", SearchScope::titles, true, std::nullopt, false},
        {"budget", SearchScope::notes, false, std::nullopt, false},
        {"budget", SearchScope::transcripts, true, QString("Dana: We need a budget for hiring."), true},
        {"hiring", SearchScope::all, true, QString("Hiring plans for May."), false},
        {"review", SearchScope::all, true, std::nullopt, false},
        {"slack", SearchScope::titles, true, std::nullopt, false},
        {"need", SearchScope::all, true, QString("Dana: We need a budget for hiring."), true},
        // Neither the due text nor the summary's own title is a notes line.
        {"thursday", SearchScope::all, false, std::nullopt, false},
        {"summary title", SearchScope::notes, false, std::nullopt, false},
        {"send the deck", SearchScope::notes, true, QString("Send the deck"), false},
        {"absent", SearchScope::all, false, std::nullopt, false},
        {"\u0301", SearchScope::all, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto match = index.match(c.query, c.scope);
        ASSERT_EQ(match.has_value(), c.matches) << c.query << " in " << rawValue(c.scope).toStdString();
        if (!match)
            continue;
        EXPECT_EQ(match->snippet, c.snippet) << c.query;
        EXPECT_EQ(match->transcriptOnly, c.transcriptOnly) << c.query;
    }
}

TEST(SearchIndex, TheSummaryTitleMatchesOnlyThroughTheDisplayTitle) {
    const SearchIndex index(record("c", std::nullopt, summaryWith("Nothing here.")), {});
    EXPECT_TRUE(index.match("summary title", SearchScope::titles));
    EXPECT_FALSE(index.match("summary title", SearchScope::notes));
}

TEST(SearchIndex, MatchedTextIsCutFromTheLineAsWritten) {
    const SearchIndex index(record("c"),
                            transcriptOf({{0, 4, "Ann", "mic", QString::fromUtf8("Send my Résumé today")},
                                          {5, 9, "Ann", "mic", QString::fromUtf8("ﬁle it")}}));
    EXPECT_EQ(index.match("RESUME", SearchScope::all)->matchedText, QString::fromUtf8("Résumé"));
    EXPECT_EQ(index.match("file", SearchScope::all)->matchedText, QString::fromUtf8("ﬁle"));
    EXPECT_EQ(index.match(QString::fromUtf8("ｓｅｎｄ"), SearchScope::all)->matchedText, "Send");
}

TEST(SearchIndex, ASpeakerAloneMatchesWithTheQueryAsMatchedText) {
    const SearchIndex index(record("c"),
                            transcriptOf({{0, 4, "Others", "system", "Good morning. How are you?"},
                                          {5, 9, "Dana", "system", "First point. Second point."}}));
    const auto byName = index.match("dan", SearchScope::transcripts);
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->matchedText, "dan");
    EXPECT_EQ(byName->snippet, "Dana: First point.");
    const auto others = index.match("others", SearchScope::transcripts);
    ASSERT_TRUE(others);
    EXPECT_EQ(others->snippet, "Others: Good morning.");
}

TEST(SearchSnippet, ShowsShortSentencesWholeAndCutsLongOnesAtWhiteSpace) {
    const QString exactly120 = QString(115, 'a') + " word";
    const QString of121 = repeated("lorem", 10) + " hit " + repeated("ipsum", 9) + " end";
    ASSERT_EQ(exactly120.size(), 120);
    ASSERT_EQ(of121.size(), 121);
    const QString ellipsis = QString::fromUtf8("…");
    struct Case {
        const char* name;
        QString text;
        QString query;
        QString expected;
    };
    const Case cases[] = {
        {"120 characters whole", exactly120, "word", exactly120},
        {"121 characters cut before the hit, at a word", of121, "hit", ellipsis + of121.mid(24)},
        {"hit near the start", "Begin " + repeated("word", 40), "begin",
         "Begin " + repeated("word", 22) + ellipsis},
        {"only the sentence holding the hit", "First one. " + repeated("pad", 50) + " needle here. Last one.",
         "needle", ellipsis + repeated("pad", 10) + " needle here."},
        {"middle of a long sentence", repeated("alpha", 30) + " target " + repeated("omega", 30) + ".",
         "target", ellipsis + repeated("alpha", 6) + " target " + repeated("omega", 12) + ellipsis},
        // A word longer than the window is never cut back past the hit on either side.
        {"long word after the hit", "Some words " + QString(150, 'x') + " and the end.", "xxxxx",
         "Some words xxxxx" + ellipsis},
        {"long word before the hit", QString(50, 'c') + "hit " + repeated("zz", 40), "hit",
         ellipsis + "hit " + repeated("zz", 25) + ellipsis},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchSnippet::make(SearchUnit(c.text), c.query).toStdString(), c.expected.toStdString())
            << c.name;
}

TEST(SearchSnippet, CountsCharactersAsGraphemeClusters) {
    // 100 emoji flags of two code points each are 400 UTF-16 units but 100 characters.
    QString flags;
    for (int i = 0; i < 100; ++i)
        flags += QString::fromUtf8("🇩🇪");
    const QString text = flags + " hit";
    EXPECT_EQ(SearchSnippet::make(SearchUnit(text), "hit"), text);
}

TEST(SearchResults, AnswersOnlyTheCurrentRequestAndFiltersByTheLastAnswer) {
    const QList<CallRecord> calls{record("a"), record("b"), record("c")};
    SearchResults results;
    EXPECT_EQ(results.visible(calls), calls);
    results.request = SearchRequest::make("  budget \n", SearchScope::all);
    EXPECT_EQ(results.request.query, "budget");
    EXPECT_EQ(results.visible(calls), calls) << "nothing answered yet";

    results.answer({{"b", CallSearchMatch{std::nullopt, "x", false}}},
                   SearchRequest::make("budge", SearchScope::all));
    EXPECT_TRUE(results.matches.isEmpty());
    EXPECT_EQ(results.answered, SearchRequest::none());

    results.answer({{"b", CallSearchMatch{std::nullopt, "x", false}}}, results.request);
    EXPECT_EQ(results.visible(calls), QList<CallRecord>({calls[1]}));
    results.request = SearchRequest::make("budgets", SearchScope::all);
    EXPECT_EQ(results.visible(calls), QList<CallRecord>({calls[1]})) << "still the last answer while pending";
}
