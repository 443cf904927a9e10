#include "TestSupport.h"

#include "Huddle/SlackHuddleLogFollower.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Foundation/Timestamps.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace corvane;
using Change = HuddleLifecycle::Change;
using SlackHuddleLog::Attendee;
using SlackHuddleLog::Huddle;
using SlackHuddleLog::State;

namespace {
const Huddle first{"T01ABCDEF", "C02GHIJKL"};
const Huddle second{"T01ABCDEF", "C09OTHER1"};

Date at(const char* text) {
    return *Timestamps::date(QString::fromLatin1(text));
}

QByteArray stateLine(const char* word, const Huddle& huddle) {
    return QStringLiteral("[03/04/26, 09:15:00:230] info: [HUDDLES] Marking huddle as %1 [%2, %3]\n")
        .arg(QLatin1String(word), huddle.team, huddle.channel)
        .toUtf8();
}

QByteArray presenceLine(bool isSelf, bool present) {
    return QStringLiteral("[HUDDLES] Attendee presence: attendeeId=U0X, isSelf=%1, present=%2\n")
        .arg(isSelf ? "true" : "false", present ? "true" : "false")
        .toUtf8();
}

void appendTo(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString slackFolder(const QString& name = "slack/logs") {
    const QString folder = test::home() + "/" + name;
    QDir().mkpath(folder);
    return folder;
}
} // namespace

TEST(SlackHuddleLogParse, LinesToEvents) {
    struct Case {
        const char* line;
        std::optional<SlackHuddleLog::Event> event;
    };
    const Case cases[] = {
        {"x [HUDDLES] Marking huddle as PRE_JOINED [T1, C2] trailing", State{"PRE_JOINED", {"T1", "C2"}}},
        {"[HUDDLES] Marking huddle as pending [T1, C2]", std::nullopt},
        {"[HUDDLES] Marking huddle as STARTED [T1,C2]", std::nullopt},
        {"Attendee presence: attendeeId=U1, isSelf=false, present=true", Attendee{false, true}},
        {"Attendee presence: attendeeId=, isSelf=true, present=false", Attendee{true, false}},
        {"Attendee presence: attendeeId=U1, isSelf=TRUE, present=true", std::nullopt},
        // Both patterns on one line: the state wins.
        {"Attendee presence: attendeeId=U1, isSelf=false, present=true [HUDDLES] Marking huddle as ENDING "
         "[T1, C2]",
         State{"ENDING", {"T1", "C2"}}},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlackHuddleLog::event(QString::fromUtf8(c.line)), c.event) << c.line;
    EXPECT_EQ(first.text(), "T01ABCDEF/C02GHIJKL");
}

TEST(HuddleLifecycle, JoiningHoldEndsSixtySecondsAfterTheFirstJoiningState) {
    HuddleLifecycle sameHuddle;
    sameHuddle.ingest(State{"PENDING", first}, at("2026-03-04T12:00:00Z"));
    sameHuddle.ingest(State{"PRE_JOINED", first}, at("2026-03-04T12:00:40Z"));
    EXPECT_TRUE(sameHuddle.holdsCallStart(at("2026-03-04T12:00:59.900Z")));
    EXPECT_FALSE(sameHuddle.holdsCallStart(at("2026-03-04T12:01:00Z")));

    HuddleLifecycle otherHuddle;
    otherHuddle.ingest(State{"PENDING", first}, at("2026-03-04T12:00:00Z"));
    otherHuddle.ingest(State{"PENDING", second}, at("2026-03-04T12:00:40Z"));
    EXPECT_TRUE(otherHuddle.holdsCallStart(at("2026-03-04T12:01:39.900Z")));
    EXPECT_FALSE(otherHuddle.holdsCallStart(at("2026-03-04T12:01:40Z")));
    EXPECT_EQ(otherHuddle.joining, second);
}

TEST(HuddleLifecycle, StatesThatEndOrDoNotStartTheJoining) {
    const Date now = at("2026-03-04T12:00:00Z");
    const Date soon = at("2026-03-04T12:00:10Z");
    struct Case {
        const char* name;
        std::vector<State> states;
        bool holds;
    };
    const Case cases[] = {
        {"PRE_JOIN alone does not join", {{"PRE_JOIN", first}}, false},
        {"PRE_JOIN clears the joining", {{"PENDING", first}, {"PRE_JOIN", first}}, false},
        {"a state of another huddle leaves the joining", {{"PENDING", first}, {"ENDING", second}}, true},
        {"STARTED ends the joining", {{"STARTING", first}, {"STARTED", first}}, false},
        {"joining another huddle holds nothing while one runs",
         {{"STARTED", first}, {"COMPLETING_PRE_JOIN", second}},
         false},
    };
    for (const auto& c : cases) {
        HuddleLifecycle lifecycle;
        for (const auto& state : c.states)
            lifecycle.ingest(state, now);
        EXPECT_EQ(lifecycle.holdsCallStart(soon), c.holds) << c.name;
    }
}

TEST(HuddleLifecycle, StartsEndsAndCountsAttendees) {
    const Date now = at("2026-03-04T12:00:00Z");
    HuddleLifecycle lifecycle;
    EXPECT_EQ(lifecycle.ingest(Attendee{false, true}, now), std::nullopt) << "no huddle yet";
    EXPECT_EQ(lifecycle.ingest(State{"STARTED", first}, now), Change::joined(first));
    EXPECT_EQ(lifecycle.ingest(State{"STARTED", first}, now), std::nullopt);
    EXPECT_EQ(lifecycle.ingest(Attendee{true, true}, now), std::nullopt) << "the local user";
    std::vector<int> counts;
    for (bool present : {true, false, false, false})
        counts.push_back(lifecycle.ingest(Attendee{false, present}, now)->count);
    EXPECT_EQ(counts, (std::vector<int>{1, 0, 0, 0}));

    lifecycle.ingest(Attendee{false, true}, now);
    EXPECT_EQ(lifecycle.ingest(State{"STARTED", second}, now), Change::joined(second))
        << "no ended for the old one";
    EXPECT_EQ(lifecycle.remoteAttendees, 0);
    EXPECT_EQ(lifecycle.ingest(State{"ENDING", first}, now), std::nullopt) << "not current";
    EXPECT_EQ(lifecycle.ingest(State{"NOT_STARTED", second}, now), Change::ended(second));
    EXPECT_EQ(lifecycle.current, std::nullopt);
}

TEST(SlackHuddleLogFollower, ReportsOnlyNewLinesALineSplitAcrossPollsOnceAndNoOverlongLine) {
    ManualClock clock;
    const QString folder = slackFolder();
    const QString log = folder + "/webapp-console.log";
    appendTo(log, stateLine("STARTED", first) + presenceLine(false, true));
    auto follower = SlackHuddleLogFollower::create({folder}, clock);
    ASSERT_TRUE(follower.has_value()) << follower.error().toStdString();
    auto& f = **follower;
    EXPECT_EQ(f.lifecycle().current, first) << "history sets up the lifecycle";
    EXPECT_EQ(f.lifecycle().remoteAttendees, 1);
    EXPECT_TRUE(f.poll().empty()) << "history is not reported";

    const QByteArray ending = stateLine("ENDING", first);
    appendTo(log, ending.left(30));
    EXPECT_TRUE(f.poll().empty());
    appendTo(log, ending.mid(30));
    EXPECT_EQ(f.poll(), (std::vector<Change>{Change::ended(first)}));
    EXPECT_TRUE(f.poll().empty());

    // An overlong line over several polls is skipped to its break, even where it ends in what
    // would read as a state change; the lines after it count.
    const QByteArray garbage(SlackHuddleLogFollower::maxLineBytes, 'x');
    for (int poll = 0; poll < 3; ++poll) {
        appendTo(log, garbage);
        EXPECT_TRUE(f.poll().empty());
    }
    appendTo(log, stateLine("STARTED", second) + stateLine("STARTED", first) + ending.left(30));
    EXPECT_EQ(f.poll(), (std::vector<Change>{Change::joined(first)}));
    appendTo(log, ending.mid(30));
    EXPECT_EQ(f.poll(), (std::vector<Change>{Change::ended(first)}));
}

TEST(SlackHuddleLogFollower, RotationByRenameDrainsTheOldFileThenReadsTheNewFromItsStart) {
    ManualClock clock;
    const QString folder = slackFolder();
    const QString log = folder + "/webapp-console.log";
    appendTo(log, "start\n");
    auto follower = SlackHuddleLogFollower::create({folder}, clock);
    ASSERT_TRUE(follower.has_value());
    auto& f = **follower;

    appendTo(log, stateLine("STARTED", first));
    ASSERT_TRUE(QFile::rename(log, log + ".1"));
    appendTo(log + ".1", presenceLine(false, true)); // still written through the old name
    appendTo(log, stateLine("ENDING", first));
    EXPECT_EQ(f.poll(),
              (std::vector<Change>{Change::joined(first), Change::remoteAttendees(1), Change::ended(first)}));
    appendTo(log, stateLine("STARTED", second));
    EXPECT_EQ(f.poll(), (std::vector<Change>{Change::joined(second)}));
}

TEST(SlackHuddleLogFollower, TruncationAndAMissingFileAreReadAgainFromTheStart) {
    ManualClock clock;
    const QString folder = slackFolder();
    const QString log = folder + "/webapp-console.log";
    appendTo(log, QByteArray(200, 'x') + "\n");
    auto follower = SlackHuddleLogFollower::create({folder}, clock);
    ASSERT_TRUE(follower.has_value());
    auto& f = **follower;

    ASSERT_TRUE(test::writeFile(log, stateLine("STARTED", first)));
    EXPECT_EQ(f.poll(), (std::vector<Change>{Change::joined(first)})) << "truncated in place";

    ASSERT_TRUE(QFile::remove(log));
    EXPECT_TRUE(f.poll().empty());
    EXPECT_TRUE(f.poll().empty());
    appendTo(log, stateLine("ENDING", first));
    EXPECT_EQ(f.poll(), (std::vector<Change>{Change::ended(first)}))
        << "the next version from its first byte";
}

TEST(SlackHuddleLogFollower, HistoryIsTheLastMebibyteAndAJoiningInItHoldsFromCreation) {
    ManualClock clock(at("2026-03-04T12:00:00Z"));
    const QString folder = slackFolder();
    const QString log = folder + "/webapp-console.log";
    QByteArray filler;
    while (filler.size() < SlackHuddleLogFollower::historyBytes)
        filler += "[03/04/26, 09:15:00:230] info: nothing about huddles here\n";
    appendTo(log, stateLine("STARTED", first) + filler + stateLine("PENDING", second));
    auto follower = SlackHuddleLogFollower::create({folder}, clock);
    ASSERT_TRUE(follower.has_value());
    const auto& lifecycle = (*follower)->lifecycle();
    EXPECT_EQ(lifecycle.current, std::nullopt) << "the STARTED line lies before the last MiB";
    EXPECT_TRUE(lifecycle.holdsCallStart(at("2026-03-04T12:00:59Z")));
    EXPECT_FALSE(lifecycle.holdsCallStart(at("2026-03-04T12:01:00Z")));
}

TEST(SlackHuddleLogFollower, ChoosesTheNewestLogAndTheFirstFolderOnATie) {
    ManualClock clock;
    const QString plain = slackFolder("plain");
    const QString flatpak = slackFolder("flatpak");
    const QString empty = slackFolder("empty");
    appendTo(plain + "/webapp-console.log", stateLine("STARTED", first));
    appendTo(flatpak + "/webapp-console.log", stateLine("STARTED", second));
    auto setModified = [](const QString& path, time_t seconds) {
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    setModified(plain + "/webapp-console.log", 1'700'000'000);
    setModified(flatpak + "/webapp-console.log", 1'700'000'000);
    auto tie = SlackHuddleLogFollower::create({empty, plain, flatpak}, clock);
    ASSERT_TRUE(tie.has_value());
    EXPECT_EQ((*tie)->path(), plain + "/webapp-console.log");

    setModified(flatpak + "/webapp-console.log", 1'700'000'001);
    auto newest = SlackHuddleLogFollower::create({plain, flatpak}, clock);
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ((*newest)->lifecycle().current, second);

    EXPECT_FALSE(SlackHuddleLogFollower::create({empty}, clock).has_value());
    EXPECT_FALSE(SlackHuddleLogFollower::create({}, clock).has_value());
}

TEST(SlackHuddleLogFollower, FollowsTheFixtureLog) {
    ManualClock clock;
    const QString folder = slackFolder();
    const QString log = folder + "/webapp-console.log";
    appendTo(log, "");
    auto follower = SlackHuddleLogFollower::create({folder}, clock);
    ASSERT_TRUE(follower.has_value());
    appendTo(log, test::readFile(test::fixture("huddle/webapp-console.log")));
    EXPECT_EQ((*follower)->poll(), (std::vector<Change>{Change::joined(first), Change::remoteAttendees(1),
                                                        Change::remoteAttendees(2),
                                                        Change::remoteAttendees(1), Change::ended(first)}));
}

TEST(SlackHuddleSignals, InQAModeOnlyOneTurnsThemOn) {
    // The tests' relocated home puts every test process in QA mode.
    struct Case {
        const char* value;
        bool enabled;
    };
    for (const Case c :
         {Case{"1", true}, Case{"true", false}, Case{"0", false}, Case{"", false}, Case{nullptr, false}}) {
        if (c.value)
            qputenv("CORVANE_TEST_HUDDLE_SIGNALS", c.value);
        else
            qunsetenv("CORVANE_TEST_HUDDLE_SIGNALS");
        EXPECT_EQ(SlackHuddle::signalsAreEnabled(), c.enabled) << (c.value ? c.value : "(unset)");
    }
    qunsetenv("CORVANE_TEST_HUDDLE_SIGNALS");
}
