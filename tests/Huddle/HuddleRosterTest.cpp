#include "TestSupport.h"

#include "Huddle/HuddleRoster.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Platform/SystemLog.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Foundation/Timestamps.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace corvane;
using Kind = SimulatedAccessibility::Request::Kind;

namespace {
const QString slack = HuddleRoster::slackIdentifier;

class HuddleRosterTest : public testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(folder);
        SystemLog::setSink([this](const QString& level, const QString& message) {
            std::lock_guard lock(logMutex);
            log << level + " " + message;
        });
    }
    void TearDown() override {
        if (roster) {
            roster->stop();
            roster->waitUntilIdle();
        }
        roster.reset();
        SystemLog::setSink({});
    }

    void load(const char* fixture) {
        auto loaded = SimulatedAccessibility::load(test::fixture(QStringLiteral("huddle/") + fixture));
        ASSERT_TRUE(loaded.has_value()) << loaded.error().toStdString();
        accessibility = std::move(*loaded);
    }
    std::shared_ptr<HuddleRoster> start() {
        return HuddleRoster::start(folder, {accessibility.get(), &clock, &clock});
    }
    void startRoster(const char* fixture) {
        load(fixture);
        roster = start();
        ASSERT_TRUE(roster);
        roster->waitUntilIdle();
    }
    // Seconds since the start, in poll-sized steps, each tick run to its end.
    void runUntil(double seconds) {
        while (secondsBetween(started, clock.now()) < seconds - 1e-9) {
            clock.advance(0.5);
            roster->waitUntilIdle();
        }
    }
    QString at(double seconds) const { return Timestamps::string(addingSeconds(started, seconds)); }
    QByteArray journal() const { return test::readFile(folder + "/huddle.jsonl"); }
    QStringList diagnostics() const {
        // Records without their times; a record of several lines stays one entry.
        QStringList records;
        for (const auto& line :
             QString::fromUtf8(test::readFile(folder + "/huddle-diagnostics.log")).split('\n')) {
            if (line.startsWith("    "))
                records.last() += "\n" + line;
            else if (!line.isEmpty())
                records << line.section(' ', 1);
        }
        return records;
    }
    QStringList logged() {
        std::lock_guard lock(logMutex);
        return log;
    }

    ManualClock clock;
    const Date started = clock.now();
    const QString folder = test::home() + "/calls/2026-03-04-0915-slack";
    std::unique_ptr<SimulatedAccessibility> accessibility;
    std::shared_ptr<HuddleRoster> roster;
    std::mutex logMutex;
    QStringList log;
};

const QString avatarSpeaking =
    "p-huddle_peer_tile__video_or_avatar_container p-huddle_peer_tile__active_speaker";
} // namespace

TEST_F(HuddleRosterTest, NoRosterWithoutSlackOrWithoutTrust) {
    struct Case {
        const char* tree;
        const char* note;
    };
    const Case cases[] = {
        {R"({"applications": [{"identifier": "com.example.other"}]})",
         "Slack is not running, so no names or speakers were recorded"},
        {R"({"trusted": false, "applications": [{"identifier": "com.tinyspeck.slackmacgap"}]})",
         "Corvane is not allowed to use Accessibility (Settings > Calls > Slack huddles), so no names or "
         "speakers "
         "were recorded"},
        {R"({"trusted": false, "hiddenProcesses": ["com.tinyspeck.slackmacgap"]})",
         "Corvane is not allowed to use Accessibility (Settings > Calls > Slack huddles), so no names or "
         "speakers "
         "were recorded"},
        {R"({"hiddenProcesses": ["com.tinyspeck.slackmacgap"]})",
         "Slack runs but does not show itself to accessibility (it does when started with "
         "--force-renderer-accessibility), so no names or speakers were recorded"},
    };
    for (const auto& c : cases) {
        QFile::remove(folder + "/huddle-diagnostics.log");
        accessibility = std::move(*SimulatedAccessibility::fromJson(c.tree));
        EXPECT_FALSE(start()) << c.tree;
        EXPECT_EQ(diagnostics(), QStringList{c.note}) << c.tree;
    }
    EXPECT_TRUE(
        logged().contains("INFO huddle roster: Slack is not running, names and speakers are not recorded"));
}

TEST_F(HuddleRosterTest, WalksThatFindNothingWriteNoJournalAndOneNotePerDistinctResult) {
    startRoster("slack-no-huddle.json");
    EXPECT_EQ(accessibility->messagingTimeout(), 0.5);
    runUntil(0.5);
    EXPECT_EQ(accessibility->requests(Kind::windows), 0);
    runUntil(1.0);
    EXPECT_EQ(accessibility->requests(Kind::windows), 1) << "the first poll walks every window";
    runUntil(3.5);
    EXPECT_EQ(accessibility->requests(Kind::windows), 1);
    runUntil(4.0);
    EXPECT_EQ(accessibility->requests(Kind::windows), 2) << "every 3 s while nothing was seen";
    ASSERT_TRUE(accessibility->setWindows(slack, "[]"));
    runUntil(10.0);
    EXPECT_EQ(accessibility->requests(Kind::windows), 4);
    roster->stop();
    roster->waitUntilIdle();

    EXPECT_FALSE(QFileInfo::exists(folder + "/huddle.jsonl"));
    EXPECT_EQ(diagnostics(),
              (QStringList{
                  "started for Slack, whose accessibility tree was already on",
                  "Slack shows 2 windows to accessibility, 4 elements walked, 0 huddle tiles found, "
                  "huddle classes seen: p-huddle_sidebar_footer",
                  "Slack shows 0 windows to accessibility, 0 elements walked, 0 huddle tiles found, "
                  "no huddle classes seen",
                  "stopped without having seen a huddle tile",
              }));
    EXPECT_EQ(accessibility->requests(Kind::setManual), 0) << "already on: left alone";
    EXPECT_TRUE(logged().contains("INFO huddle roster: stopped without having seen a huddle tile"));
}

TEST_F(HuddleRosterTest, JournalsParticipantsAndSpeakerTurnsAndClosesTheLastTurn) {
    startRoster("slack-huddle.json");
    EXPECT_EQ(accessibility->manualAccessibilityState(slack), true) << "switched on while recording";
    runUntil(1.0);
    accessibility->setClasses("bob-avatar", avatarSpeaking.split(' '));
    runUntil(2.0);
    accessibility->setClasses("bob-avatar", {"p-huddle_peer_tile__video_or_avatar_container"});
    accessibility->setClasses(
        "ann-overlay", {"p-huddle_peer_tile__name_overlay", "p-huddle_peer_tile__overlay--active_speaker"});
    runUntil(2.5);
    roster->stop();
    roster->stop();
    roster->waitUntilIdle();
    EXPECT_TRUE(roster->stopAndWait(5.0)) << "a later stop finishes nothing more";
    const Date stoppedAt = clock.now();

    const QByteArray expected = (QStringList{
                                     R"({"at":"%1","participants":["Ann","Bob"],"self":"Me"})",
                                     R"({"at":"%2","speaker":"Bob"})",
                                     R"({"at":"%3","speaker":"Ann"})",
                                     R"({"at":"%4","speaker":null})",
                                 }
                                     .join('\n') +
                                 '\n')
                                    .arg(at(1.0), at(1.5), at(2.5), Timestamps::string(stoppedAt))
                                    .toUtf8();
    EXPECT_EQ(journal(), expected);
    EXPECT_EQ(accessibility->manualAccessibilityState(slack), false) << "restored";
    EXPECT_EQ(accessibility->requests(Kind::windows), 1)
        << "the remembered window is re-read, not all windows";

    const QStringList notes = diagnostics();
    ASSERT_EQ(notes.size(), 4) << notes.join("\n").toStdString();
    EXPECT_EQ(notes[0], "started for Slack, whose accessibility tree was off and is on while recording");
    EXPECT_TRUE(notes[1].startsWith("first huddle tile, as accessibility shows it:\n"
                                    "    AXGroup p-huddle_peer_tile\n"
                                    "      AXGroup p-huddle_peer_tile__video_or_avatar_container\n"))
        << notes[1].toStdString();
    EXPECT_EQ(notes[2], "Slack shows 3 windows to accessibility, 9 elements walked, 3 huddle tiles found");
    EXPECT_EQ(notes[3], "stopped with 2 remote participants named and 2 speaker changes recorded");

    const QStringList lines = logged();
    EXPECT_EQ(lines.count("INFO huddle roster: first active speaker seen"), 1);
    EXPECT_EQ(lines.count("INFO huddle roster: 2 remote participants named, self identified"), 1);
    EXPECT_TRUE(lines.contains("INFO huddle roster: found 3 huddle tiles"));
}

TEST_F(HuddleRosterTest, ANameChangeShowsAtTheNextDiscoveryAndAFailedRefreshRediscovers) {
    startRoster("slack-huddle.json");
    runUntil(1.0);
    accessibility->setValue("bob-name", "Robert");
    runUntil(5.5);
    EXPECT_EQ(journal().count('\n'), 1) << "names are read only at discovery";
    runUntil(6.0);
    EXPECT_TRUE(journal().endsWith(QStringLiteral(R"({"at":"%1","participants":["Ann","Robert"],"self":"Me"})"
                                                  "\n")
                                       .arg(at(6.0))
                                       .toUtf8()));

    const int before = accessibility->requests(Kind::attributes);
    bool failedOnce = false;
    accessibility->setHook(
        [&](const SimulatedAccessibility::Request& request) -> std::optional<AccessibilityError> {
            if (request.kind == Kind::classes && !failedOnce) {
                failedOnce = true;
                return AccessibilityError::timedOut;
            }
            return std::nullopt;
        });
    runUntil(6.5);
    EXPECT_TRUE(failedOnce);
    EXPECT_GT(accessibility->requests(Kind::attributes), before) << "rediscovered in the same poll";
    const int after = accessibility->requests(Kind::attributes);
    runUntil(7.0);
    EXPECT_EQ(accessibility->requests(Kind::attributes), after) << "then back to the probes alone";
}

TEST_F(HuddleRosterTest, ATileWindowThatClosesEndsTheSpeakerAndSlowsTheWalks) {
    startRoster("slack-huddle.json");
    accessibility->setClasses("bob-avatar", avatarSpeaking.split(' '));
    runUntil(1.0);
    ASSERT_TRUE(accessibility->setWindows(slack, R"([{"id": "main", "role": "AXWindow"}])"));
    runUntil(1.5);
    EXPECT_TRUE(journal().endsWith(QStringLiteral(R"({"at":"%1","speaker":null})"
                                                  "\n")
                                       .arg(at(1.5))
                                       .toUtf8()));
    EXPECT_EQ(accessibility->requests(Kind::windows), 1);
    runUntil(10.5);
    EXPECT_EQ(accessibility->requests(Kind::windows), 1) << "10 s between walks once a huddle was seen";
    runUntil(11.0);
    EXPECT_EQ(accessibility->requests(Kind::windows), 2);
    roster->stop();
    roster->waitUntilIdle();
    EXPECT_EQ(journal().count('\n'), 3) << "no second closing line";
    EXPECT_TRUE(diagnostics().contains("0 huddle tiles visible"));
}

TEST_F(HuddleRosterTest, StopAndWaitGivesUpOnABusyQueueAndTheWorkFinishesLater) {
    startRoster("slack-huddle.json");
    std::mutex mutex;
    std::condition_variable changed;
    bool blocked = false;
    bool released = false;
    accessibility->setHook(
        [&](const SimulatedAccessibility::Request& request) -> std::optional<AccessibilityError> {
            if (request.kind != Kind::attributes)
                return std::nullopt;
            std::unique_lock lock(mutex);
            blocked = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
            return std::nullopt;
        });
    clock.advance(0.5);
    clock.advance(0.5); // the first tick starts its walk and hangs in Slack
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return blocked; });
    }
    EXPECT_FALSE(roster->stopAndWait(0.5));
    EXPECT_TRUE(
        logged().contains("ERROR huddle roster: Slack did not answer within 0.5 seconds while stopping"));
    EXPECT_FALSE(
        diagnostics().contains("stopped with 2 remote participants named and 0 speaker changes recorded"));
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    roster->waitUntilIdle();
    EXPECT_TRUE(
        diagnostics().contains("stopped with 2 remote participants named and 0 speaker changes recorded"));
    EXPECT_EQ(accessibility->manualAccessibilityState(slack), false);
}

TEST_F(HuddleRosterTest, ARosterNobodyHoldsStopsPolling) {
    startRoster("slack-no-huddle.json");
    std::weak_ptr<HuddleRoster> weak = roster;
    roster.reset();
    EXPECT_TRUE(weak.expired());
    clock.advance(0.5);
    clock.advance(0.5);
    EXPECT_EQ(accessibility->requests(Kind::windows), 0);
}
