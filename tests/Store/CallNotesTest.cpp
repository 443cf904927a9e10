#include "Store/CallSummary.h"
#include "Store/CallTranscript.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
const QByteArray fullSummary = R"({
  "title": "Roadmap sync",
  "overview": "We planned the quarter.",
  "participants": ["Dana", "Me"],
  "notes": [{"topic": "Hiring", "points": ["Two roles", "One intern"]}],
  "decisions": ["Ship in May"],
  "actionItems": [{"owner": "Dana", "task": "Draft the plan", "due": "Friday"},
                  {"owner": "Bo", "task": "Book a room", "due": null}],
  "openQuestions": ["Budget?"],
  "unknownKey": 1
})";
} // namespace

TEST(CallSummary, DecodesEveryFieldAndIgnoresUnknownKeys) {
    const auto summary = CallSummary::decode(fullSummary);
    ASSERT_TRUE(summary) << summary.error().toStdString();
    EXPECT_EQ(summary->title, "Roadmap sync");
    EXPECT_EQ(summary->participants, QStringList({"Dana", "Me"}));
    ASSERT_EQ(summary->notes.size(), 1);
    EXPECT_EQ(summary->notes[0].id(), "Hiring");
    EXPECT_EQ(summary->notes[0].points, QStringList({"Two roles", "One intern"}));
    ASSERT_EQ(summary->actionItems.size(), 2);
    EXPECT_EQ(summary->actionItems[0].due, "Friday");
    EXPECT_EQ(summary->actionItems[1].due, std::nullopt);
    EXPECT_EQ(summary->actionItems[0].id(), "Dana|Draft the plan");
}

TEST(CallSummary, RejectsAMissingNullOrMistypedRequiredKey) {
    struct Case {
        const char* key;
        const char* replacement; // nullptr: the key is removed
    };
    const Case cases[] = {
        {"\"openQuestions\"", nullptr},
        {"\"decisions\": [\"Ship in May\"]", "\"decisions\": null"},
        {"\"title\": \"Roadmap sync\"", "\"title\": 7"},
        {"[\"Dana\", \"Me\"]", "[\"Dana\", 3]"},
        {"\"points\": [\"Two roles\", \"One intern\"]", "\"points\": \"Two roles\""},
        {"\"owner\": \"Bo\", ", ""},
        {"\"due\": \"Friday\"", "\"due\": 5"},
    };
    for (const Case& c : cases) {
        QByteArray text = fullSummary;
        if (c.replacement) {
            ASSERT_TRUE(text.contains(c.key)) << c.key;
            text.replace(c.key, c.replacement);
        } else {
            text.replace("\"openQuestions\": [\"Budget?\"],", "");
        }
        EXPECT_FALSE(CallSummary::decode(text)) << text.toStdString();
    }
    EXPECT_TRUE(CallSummary::decode(R"({"title":"","overview":"","participants":[],"notes":[],"decisions":[],
        "actionItems":[],"openQuestions":[]})"));
    EXPECT_FALSE(CallSummary::decode("[1]"));
    EXPECT_FALSE(CallSummary::decode("not json"));
}

TEST(CallSummary, ParticipantsPutTheOwnerFirstOnce) {
    CallSummary summary;
    summary.participants = {"Dana", "me", "Bo", "ME"};
    EXPECT_EQ(summary.participantsOwnerFirst("Me"), QStringList({"me", "Dana", "Bo"}));
    EXPECT_EQ(summary.participantsOwnerFirst("Zed"), summary.participants);
}

TEST(CallSummary, ActionItemIdentitiesJoinOwnerAndTaskAndMayCollide) {
    const CallSummary::ActionItem a{"A", "B|C", std::nullopt};
    const CallSummary::ActionItem b{"A|B", "C", std::nullopt};
    EXPECT_EQ(a.id(), "A|B|C");
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ((CallSummary::ActionItem{"Unassigned", "T", {}}.displayOwner()), "Unassigned");
}

TEST(CallSummary, MarkdownIsReadOnlyAsValidUtf8) {
    const QString path = test::home() + "/summary.md";
    EXPECT_EQ(readSummaryMarkdown(path), std::nullopt);
    ASSERT_TRUE(test::writeFile(path, "# Notes\n\nCaf\xc3\xa9\n"));
    EXPECT_EQ(readSummaryMarkdown(path), QString::fromUtf8("# Notes\n\nCaf\xc3\xa9\n"));
    for (const QByteArray& bad : {QByteArray("Caf\xe9"), QByteArray("ok \xc3")}) {
        ASSERT_TRUE(test::writeFile(path, bad));
        EXPECT_EQ(readSummaryMarkdown(path), std::nullopt) << bad.toHex().toStdString();
    }
}

TEST(CallTranscript, DecodesSegmentsAndOptionalKeysStrictly) {
    const auto transcript = CallTranscript::decode(R"({"language":"en","model":null,"segments":[
        {"start":0,"end":2.5,"speaker":"Me","track":"mic","text":"Hi"}]})");
    ASSERT_TRUE(transcript) << transcript.error().toStdString();
    EXPECT_EQ(transcript->language, "en");
    EXPECT_EQ(transcript->model, std::nullopt);
    ASSERT_EQ(transcript->segments.size(), 1);
    EXPECT_EQ(transcript->segments[0].end, 2.5);
    for (const char* bad : {R"({"language":"en"})", R"({"segments":null})",
                            R"({"segments":[{"start":"0","end":1,"speaker":"A","track":"mic","text":""}]})",
                            R"({"segments":[{"end":1,"speaker":"A","track":"mic","text":""}]})",
                            R"({"segments":[{"start":0,"end":1,"speaker":"A","track":"mic"}]})",
                            R"({"backend":3,"segments":[]})"})
        EXPECT_FALSE(CallTranscript::decode(bad)) << bad;
}

TEST(CallTranscript, SegmentIdentitiesKeepTheTwoTracksApart) {
    const CallTranscript::Segment mic{12.0, 13.0, "Me", "mic", "a"};
    const CallTranscript::Segment call{12.0, 13.0, "Dana", "system", "b"};
    EXPECT_DOUBLE_EQ(mic.id(), 12.0001);
    EXPECT_DOUBLE_EQ(call.id(), 12.0);
}

TEST(CallTranscript, OthersIsLocalizedOnlyOnTheCallAudio) {
    EXPECT_EQ((CallTranscript::Segment{0, 1, "Others", "system", ""}.displaySpeaker()), "Others");
    EXPECT_EQ((CallTranscript::Segment{0, 1, "Others", "mic", ""}.displaySpeaker()), "Others");
    EXPECT_EQ((CallTranscript::Segment{0, 1, "Dana", "system", ""}.displaySpeaker()), "Dana");
}

TEST(CallTranscript, SpeakerAtATimeFindsTheLastSegmentStartedByThen) {
    CallTranscript transcript;
    EXPECT_EQ(transcript.speaker(3), std::nullopt);
    transcript.segments = {
        {5, 8, "Ann", "system", ""}, {10, 12, "Bo", "system", ""}, {20, 21, "Me", "mic", ""}};
    struct Case {
        double at;
        const char* speaker;
    };
    for (const Case c : {Case{0, "Ann"}, Case{5, "Ann"}, Case{9, "Ann"}, Case{10, "Bo"}, Case{15, "Bo"},
                         Case{20, "Me"}, Case{99, "Me"}})
        EXPECT_EQ(transcript.speaker(c.at), c.speaker) << c.at;
}
