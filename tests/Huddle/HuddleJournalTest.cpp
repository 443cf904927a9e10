#include "TestSupport.h"

#include "Huddle/HuddleRoster.h"
#include "Huddle/HuddleRosterState.h"
#include "Platform/SystemLog.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/Timestamps.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace corvane;
using Entry = HuddleJournalEntry;

namespace {
const Date at = *Timestamps::date("2026-03-04T09:15:02.345Z");

HuddleRosterState state(QStringList participants, std::optional<QString> self,
                        std::optional<QString> speaker) {
    HuddleRosterState s;
    s.participants = std::move(participants);
    s.selfName = std::move(self);
    s.speaker = std::move(speaker);
    return s;
}
} // namespace

TEST(HuddleJournal, StateFromTiles) {
    struct Case {
        const char* name;
        std::vector<HuddleTile> tiles;
        HuddleRosterState expected;
    };
    const Case cases[] = {
        {"self, speaking Bob, Ann, Bob again",
         {{"Me", true, false}, {"Bob", false, true}, {"Ann", false, false}, {"Bob", false, false}},
         state({"Ann", "Bob"}, "Me", "Bob")},
        {"only the self tile speaks",
         {{"Me", true, true}, {"Ann", false, false}},
         state({"Ann"}, "Me", std::nullopt)},
        {"two speak: the first",
         {{"Zoe", false, true}, {"Ann", false, true}},
         state({"Ann", "Zoe"}, std::nullopt, "Zoe")},
        {"a speaking tile without a name is passed over",
         {{std::nullopt, false, true}, {"Ann", false, true}},
         state({"Ann"}, std::nullopt, "Ann")},
        {"the first self tile counts, even without a name",
         {{std::nullopt, true, false}, {"Me", true, false}},
         state({}, std::nullopt, std::nullopt)},
        {"code-point order",
         {{"bob", false, false}, {"Émile", false, false}, {"Zed", false, false}},
         state({"Zed", "bob", "Émile"}, std::nullopt, std::nullopt)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HuddleRosterState(c.tiles), c.expected) << c.name;
}

TEST(HuddleJournal, EntriesSincePreviousState) {
    struct Case {
        const char* name;
        std::optional<HuddleRosterState> previous;
        HuddleRosterState next;
        std::vector<Entry> expected;
    };
    const auto ab = state({"Ann", "Bob"}, "Me", "Bob");
    const Case cases[] = {
        {"first, with a speaker",
         std::nullopt,
         ab,
         {Entry::participantsEntry({"Ann", "Bob"}, "Me"), Entry::speakerEntry("Bob")}},
        {"first, empty and silent",
         std::nullopt,
         state({}, std::nullopt, std::nullopt),
         {Entry::participantsEntry({}, std::nullopt)}},
        {"unchanged", ab, ab, {}},
        {"speaker only", ab, state({"Ann", "Bob"}, "Me", "Ann"), {Entry::speakerEntry("Ann")}},
        {"speaker stops", ab, state({"Ann", "Bob"}, "Me", std::nullopt), {Entry::speakerEntry(std::nullopt)}},
        {"self name only",
         ab,
         state({"Ann", "Bob"}, std::nullopt, "Bob"),
         {Entry::participantsEntry({"Ann", "Bob"}, std::nullopt)}},
        {"both",
         ab,
         state({"Ann"}, "Me", std::nullopt),
         {Entry::participantsEntry({"Ann"}, "Me"), Entry::speakerEntry(std::nullopt)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.next.entries(c.previous), c.expected) << c.name;
}

TEST(HuddleJournal, LineBytes) {
    struct Case {
        Entry entry;
        QByteArray line;
    };
    const Case cases[] = {
        {Entry::participantsEntry({"Ann", "Bob"}, std::nullopt),
         R"({"at":"2026-03-04T09:15:02.345Z","participants":["Ann","Bob"],"self":null})"
         "\n"},
        {Entry::participantsEntry({}, "Me"),
         R"({"at":"2026-03-04T09:15:02.345Z","participants":[],"self":"Me"})"
         "\n"},
        {Entry::speakerEntry(std::nullopt), R"({"at":"2026-03-04T09:15:02.345Z","speaker":null})"
                                            "\n"},
        {Entry::speakerEntry("Ann/Bob \"AB\" \\ Zoë\t"),
         "{\"at\":\"2026-03-04T09:15:02.345Z\",\"speaker\":\"Ann/Bob \\\"AB\\\" \\\\ Zo\xC3\xAB\\t\"}\n"},
    };
    for (const auto& c : cases) {
        const QByteArray line = c.entry.line(at);
        EXPECT_EQ(line, c.line);
        QJsonParseError error{};
        QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    }
    EXPECT_EQ(Entry::speakerEntry(QString(QChar(0x01))).line(at),
              R"({"at":"2026-03-04T09:15:02.345Z","speaker":"\u0001"})"
              "\n");
}

TEST(HuddleJournal, AppendsAndNotesGrowTheFileButNeverCreateTheFolder) {
    const QString journal = test::home() + "/" + HuddleRoster::journalName;
    HuddleRoster::append("one\n", journal);
    HuddleRoster::append("two\n", journal);
    EXPECT_EQ(test::readFile(journal), "one\ntwo\n");

    const QString diagnostics = test::home() + "/" + HuddleRoster::diagnosticsName;
    HuddleRoster::note("first huddle tile:\n    AXGroup", diagnostics, at);
    EXPECT_EQ(test::readFile(diagnostics), "2026-03-04T09:15:02.345Z first huddle tile:\n    AXGroup\n");

    QStringList errors;
    SystemLog::setSink(
        [&](const QString& level, const QString& message) { errors << level + " " + message; });
    HuddleRoster::append("lost\n", test::home() + "/no-such-call/huddle.jsonl");
    Log::waitUntilWritten();
    SystemLog::setSink({});
    EXPECT_EQ(errors, QStringList{"ERROR huddle roster: could not write huddle.jsonl"});
    EXPECT_FALSE(QFileInfo::exists(test::home() + "/no-such-call"));
}
