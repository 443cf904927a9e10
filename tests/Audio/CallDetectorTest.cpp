#include "Audio/CallDetector.h"

#include <gtest/gtest.h>

#include <ostream>

// The steps below name only the fields that matter to them; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace corvane {
void PrintTo(const CallDetector::Event& event, std::ostream* os) {
    *os << (event.kind == CallDetector::Event::Kind::callStarted ? "callStarted(" : "callEnded(")
        << event.app.bundlePrefix.toStdString() << (event.app.autoRecord ? ", autoRecord" : "") << ")";
}
} // namespace corvane

using namespace corvane;

namespace {
using Event = CallDetector::Event;
using Observation = CallDetector::Observation;
using Kind = CallDetector::Phase::Kind;

const WatchedApp slack{"Slack", "com.tinyspeck.slackmacgap"};
const WatchedApp slackAutoRecorded{"Slack", "com.tinyspeck.slackmacgap", true, true};
const WatchedApp zoom{"Zoom", "us.zoom"};

Observation in(const WatchedApp& app) {
    return {app, true, false};
}
Observation out(const WatchedApp& app) {
    return {app, false, true};
}
Observation quiet(const WatchedApp& app) {
    return {app, false, false};
}

Event started(const WatchedApp& app) {
    return Event::callStarted(app);
}
Event ended(const WatchedApp& app) {
    return Event::callEnded(app);
}

const Date base = dateFromSecondsSince1970(1'800'000'000);

enum class Action { tick, end, rejoin };
enum class Slack { unchecked, idle, warmingUp, coolingDown, inCall, leftInApp };

struct Step {
    double at = 0; // seconds after base; only ticks use it
    QList<Observation> seen;
    bool mayStart = true;
    QList<Event> expect;
    Slack slackAfter = Slack::unchecked;
    Action action = Action::tick;
};

struct Scenario {
    const char* name;
    double debounce;
    double grace;
    std::vector<Step> steps;
};

Slack slackPhase(const CallDetector& detector) {
    const auto phase = detector.phase(slack.bundlePrefix);
    if (!phase)
        return Slack::idle;
    switch (phase->kind) {
    case Kind::warmingUp:
        return Slack::warmingUp;
    case Kind::coolingDown:
        return Slack::coolingDown;
    case Kind::inCall:
        return Slack::inCall;
    case Kind::leftInApp:
        return Slack::leftInApp;
    }
    return Slack::unchecked;
}

// A call in Slack started on the tick at 0 s (debounce 0).
std::vector<Step> startedAtZero(std::vector<Step> rest) {
    rest.insert(rest.begin(), Step{.at = 0, .seen = {in(slack)}, .expect = {started(slack)}});
    return rest;
}
} // namespace

TEST(CallDetector, TransitionTable) {
    const std::vector<Scenario> scenarios{
        {"ticks at 0, 1 and 2 s of capture: warm-up, nothing, callStarted",
         2,
         10,
         {{.at = 0, .seen = {in(slack)}, .slackAfter = Slack::warmingUp},
          {.at = 1, .seen = {in(slack)}, .slackAfter = Slack::warmingUp},
          {.at = 2, .seen = {in(slack)}, .expect = {started(slack)}, .slackAfter = Slack::inCall}}},
        {"a tick just short of the debounce does not start",
         2,
         10,
         {{.at = 0, .seen = {in(slack)}},
          {.at = 1.999, .seen = {in(slack)}, .slackAfter = Slack::warmingUp}}},
        {"output alone drops the warm-up and the debounce starts again",
         2,
         10,
         {{.at = 0, .seen = {in(slack)}},
          {.at = 1, .seen = {out(slack)}, .slackAfter = Slack::idle},
          {.at = 2, .seen = {in(slack)}},
          {.at = 3, .seen = {in(slack)}, .slackAfter = Slack::warmingUp},
          {.at = 4, .seen = {in(slack)}, .expect = {started(slack)}}}},
        {"output alone keeps a call", 0, 10,
         startedAtZero({{.at = 5, .seen = {out(slack)}, .slackAfter = Slack::inCall}})},
        {"sound 9.9 s after the first silent tick keeps the call; a new silence restarts the grace", 0, 10,
         startedAtZero(
             {{.at = 1, .seen = {quiet(slack)}, .slackAfter = Slack::coolingDown},
              {.at = 10.9, .seen = {out(slack)}, .slackAfter = Slack::inCall},
              {.at = 12, .seen = {quiet(slack)}},
              {.at = 21.9, .seen = {quiet(slack)}, .slackAfter = Slack::coolingDown},
              {.at = 22, .seen = {quiet(slack)}, .expect = {ended(slack)}, .slackAfter = Slack::idle}})},
        {"silence 10.0 s after the first silent tick ends the call", 0, 10,
         startedAtZero({{.at = 1, .seen = {quiet(slack)}},
                        {.at = 10.9, .seen = {quiet(slack)}},
                        {.at = 11, .seen = {quiet(slack)}, .expect = {ended(slack)}}})},
        {"with no grace a call still ends only on the tick after the first silent one", 0, 0,
         startedAtZero({{.at = 1, .seen = {}, .slackAfter = Slack::coolingDown},
                        {.at = 2, .seen = {}, .expect = {ended(slack)}}})},
        {"a start held by mayStart keeps its warm-up time and starts at once when released", 2, 10,
         [] {
             std::vector<Step> steps{{.at = 0, .seen = {in(slack)}}};
             for (int s = 1; s <= 60; ++s)
                 steps.push_back({.at = double(s), .seen = {in(slack)}, .mayStart = false});
             steps.push_back({.at = 61, .seen = {in(slack)}, .expect = {started(slack)}});
             return steps;
         }()},
        {"a pause in capture while held drops the warm-up",
         2,
         10,
         {{.at = 0, .seen = {in(slack)}},
          {.at = 5, .seen = {in(slack)}, .mayStart = false},
          {.at = 6, .seen = {quiet(slack)}, .slackAfter = Slack::idle},
          {.at = 7, .seen = {in(slack)}},
          {.at = 8, .seen = {in(slack)}},
          {.at = 9, .seen = {in(slack)}, .expect = {started(slack)}}}},
        {"debounce 0 with mayStart false warms up and starts on the first later allowed tick",
         0,
         10,
         {{.at = 0, .seen = {in(slack)}, .mayStart = false, .slackAfter = Slack::warmingUp},
          {.at = 1, .seen = {in(slack)}, .mayStart = false},
          {.at = 2, .seen = {in(slack)}, .expect = {started(slack)}}}},
        {"end() while warming up: no event, and capture must stop before a new warm-up",
         2,
         10,
         {{.at = 0, .seen = {in(slack)}},
          {.seen = {quiet(slack)}, .slackAfter = Slack::leftInApp, .action = Action::end},
          {.at = 5, .seen = {in(slack)}, .slackAfter = Slack::leftInApp},
          {.at = 6, .seen = {out(slack)}, .slackAfter = Slack::idle},
          {.at = 7, .seen = {in(slack)}, .slackAfter = Slack::warmingUp},
          {.at = 9, .seen = {in(slack)}, .expect = {started(slack)}}}},
        {"end() while cooling down ends once; later silence adds nothing", 0, 10,
         startedAtZero({{.at = 1, .seen = {quiet(slack)}},
                        {.seen = {quiet(slack)}, .expect = {ended(slack)}, .action = Action::end},
                        {.at = 30, .seen = {quiet(slack)}, .slackAfter = Slack::idle}})},
        {"end() in a call, then rejoin(): continuing capture warms up a new call",
         2,
         10,
         {{.at = 0, .seen = {in(slack)}},
          {.at = 2, .seen = {in(slack)}, .expect = {started(slack)}},
          {.seen = {quiet(slack)}, .expect = {ended(slack)}, .action = Action::end},
          {.seen = {quiet(slack)}, .slackAfter = Slack::idle, .action = Action::rejoin},
          {.at = 3, .seen = {in(slack)}, .slackAfter = Slack::warmingUp},
          {.at = 5, .seen = {in(slack)}, .expect = {started(slack)}}}},
        {"end() and rejoin() without a phase change nothing",
         2,
         10,
         {{.seen = {quiet(slack)}, .slackAfter = Slack::idle, .action = Action::end},
          {.seen = {quiet(slack)}, .slackAfter = Slack::idle, .action = Action::rejoin},
          {.at = 0, .seen = {in(slack)}, .slackAfter = Slack::warmingUp}}},
        {"rejoin() leaves a call in progress alone", 0, 10,
         startedAtZero({{.seen = {quiet(slack)}, .slackAfter = Slack::inCall, .action = Action::rejoin}})},
        {"an app dropped from the observations ends after the grace with its last record",
         0,
         10,
         {{.at = 0, .seen = {in(slackAutoRecorded)}, .expect = {started(slackAutoRecorded)}},
          {.at = 1, .seen = {out(zoom)}, .slackAfter = Slack::coolingDown},
          {.at = 11, .seen = {out(zoom)}, .expect = {ended(slackAutoRecorded)}}}},
        {"duplicate prefixes: the first observation decides, the last record is carried",
         2,
         10,
         {{.at = 0, .seen = {in(slack), quiet(slackAutoRecorded)}},
          {.at = 2, .seen = {in(slack), quiet(slackAutoRecorded)}, .expect = {started(slackAutoRecorded)}}}},
        {"two apps starting on one tick",
         0,
         10,
         {{.at = 0, .seen = {in(zoom), in(slack)}, .expect = {started(slack), started(zoom)}}}},
        {"a wall clock set back during the grace restarts it instead of stretching it", 0, 10,
         startedAtZero({{.at = 100, .seen = {quiet(slack)}},
                        {.at = 50, .seen = {quiet(slack)}, .slackAfter = Slack::coolingDown},
                        {.at = 59, .seen = {quiet(slack)}, .slackAfter = Slack::coolingDown},
                        {.at = 60, .seen = {quiet(slack)}, .expect = {ended(slack)}}})},
        {"a wall clock set back during a warm-up restarts the debounce",
         2,
         10,
         {{.at = 100, .seen = {in(slack)}},
          {.at = 50, .seen = {in(slack)}, .slackAfter = Slack::warmingUp},
          {.at = 52, .seen = {in(slack)}, .expect = {started(slack)}}}},
    };

    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        CallDetector detector(scenario.debounce, scenario.grace);
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            QList<Event> events;
            switch (step.action) {
            case Action::tick:
                events = detector.ingest(step.seen, addingSeconds(base, step.at),
                                         [&](const WatchedApp&) { return step.mayStart; });
                break;
            case Action::end:
                events = detector.end(step.seen.front().app);
                break;
            case Action::rejoin:
                detector.rejoin(step.seen.front().app);
                break;
            }
            EXPECT_EQ(events, step.expect);
            if (step.slackAfter != Slack::unchecked) {
                EXPECT_EQ(slackPhase(detector), step.slackAfter);
            }
        }
    }
}

TEST(CallDetector, AsksMayStartOnlyWhenAStartIsDue) {
    CallDetector detector(2, 10);
    QStringList asked;
    const auto record = [&](const WatchedApp& app) {
        asked << app.bundlePrefix;
        return false;
    };
    detector.ingest({in(slack), out(zoom)}, base, record);
    detector.ingest({in(slack), out(zoom)}, addingSeconds(base, 1), record);
    EXPECT_TRUE(asked.isEmpty());
    detector.ingest({in(slack), in(zoom)}, addingSeconds(base, 2), record);
    detector.ingest({in(slack), in(zoom)}, addingSeconds(base, 3), record);
    EXPECT_EQ(asked, QStringList({slack.bundlePrefix, slack.bundlePrefix}));
}

TEST(CallDetector, CallInProgressCountsCoolingDownButNotWarmingUpOrLeft) {
    CallDetector detector(0, 10);
    detector.ingest({in(slack), in(zoom)}, base, [](const WatchedApp& app) { return app == slack; });
    EXPECT_TRUE(detector.isInCall(slack));
    EXPECT_FALSE(detector.isInCall(zoom)); // warming up
    EXPECT_TRUE(detector.hasCallInProgress());

    detector.ingest({in(zoom)}, addingSeconds(base, 1), {});
    EXPECT_TRUE(detector.isInCall(slack)); // cooling down
    EXPECT_TRUE(detector.isInCall(zoom));  // an empty predicate lets every start through

    detector.end(slack);
    detector.end(zoom);
    EXPECT_FALSE(detector.isInCall(slackAutoRecorded)); // the prefix is the identity
    EXPECT_FALSE(detector.hasCallInProgress());
}

TEST(CallDetector, EventsCompareEveryFieldOfTheApp) {
    EXPECT_EQ(started(slack), started(WatchedApp{"Slack", "com.tinyspeck.slackmacgap"}));
    EXPECT_NE(started(slack), started(slackAutoRecorded));
    EXPECT_NE(started(slack), ended(slack));
}
