#include "Audio/SystemAudioProbe.h"
#include "Audio/AudibleFloor.h"
#include "LogLines.h"
#include "Platform/Simulated/SimAudioSystem.h"
#include "Platform/Simulated/SimTonePlayer.h"
#include "Support/Foundation/ManualClock.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <mutex>

using namespace corvane;

namespace corvane {
// Failures show the outcome in words.
void PrintTo(const AudioCheckOutcome& outcome, std::ostream* os) {
    *os << outcome.description().toStdString();
}
} // namespace corvane

namespace {

using Kind = AudioCheckOutcome::Kind;

// Holds a simulated device call until the test opens it.
class Gate {
public:
    void open() { opened_.set_value(); }
    // Waits until the held call has been reached.
    void waitUntilReached() { reachedFuture_.wait(); }
    std::function<void()> hook() {
        return [this, opened = openedFuture_] {
            std::call_once(once_, [this] { reached_.set_value(); });
            opened.wait();
        };
    }

private:
    std::promise<void> opened_;
    std::shared_future<void> openedFuture_ = opened_.get_future().share();
    std::promise<void> reached_;
    std::shared_future<void> reachedFuture_ = reached_.get_future().share();
    std::once_flag once_;
};

struct Report {
    AudioCheckOutcome outcome;
    double at;
};

class SystemAudioProbeTest : public ::testing::Test {
public:
    ManualClock clock;
    SimAudioSystem audio;
    SimTonePlayer tones{audio, clock};
    AudioDeviceId microphone = audio.addDevice(QStringLiteral("Built-in Microphone"), {48000, 1});
    Date start = clock.now();
    std::unique_ptr<SystemAudioProbe> probe;
    std::vector<Report> reports;
    bool queueBlocked = false; // a gate holds the probe queue in a device call

    SystemAudioProbeTest() { audio.setDefaultInputDevice(microphone); }

    ~SystemAudioProbeTest() override {
        // Leave nothing running behind the simulated system and the test's home.
        if (probe) {
            probe->cancel(AudioCheckCancellation::interrupted);
            probe->waitForCaptureQueue();
            probe.reset();
        }
        QCoreApplication::sendPostedEvents();
        Log::waitUntilWritten();
    }

    double elapsed() const { return secondsBetween(start, clock.now()); }

    // Holds the device call until the gate opens, and waits until the capture reaches it.
    void hold(SimAudioCall call, Gate& gate) {
        audio.before(call, gate.hook());
        queueBlocked = true;
        heldCall = call;
    }
    void release(Gate& gate) {
        gate.open();
        queueBlocked = false;
        audio.before(heldCall, {});
        settle();
    }
    SimAudioCall heldCall = SimAudioCall::startInput;

    void run(bool includesMicrophone, bool endsWhenTheCallLaneHears,
             std::optional<AudioCheckFixture> fixture = std::nullopt) {
        probe = std::make_unique<SystemAudioProbe>(includesMicrophone, endsWhenTheCallLaneHears, fixture,
                                                   audio, tones, clock, clock);
        steps = 0;
        start = clock.now();
        reports.clear();
        probe->run([this](const AudioCheckOutcome& outcome) { reports.push_back({outcome, elapsed()}); });
        settle();
    }

    // Lets the probe queue, the recorders' queues and the main thread catch up with the clock.
    void settle() {
        for (int round = 0; round < 2; ++round) {
            if (!queueBlocked)
                probe->waitForCaptureQueue();
            audio.drain();
            QCoreApplication::sendPostedEvents();
        }
    }

    // Steps the clock poll by poll (exactly 100 ms each) up to `seconds` after the start.
    void advanceTo(double seconds) {
        const long target = std::lround(seconds * 10);
        while (steps < target) {
            clock.advance(0.1);
            ++steps;
            settle();
        }
    }
    long steps = 0;

    // Steps until the probe decides (or the limit passes); the time of the decision.
    std::optional<double> decisionTime(double limit = 30) {
        while (!probe->outcome() && double(steps) / 10 < limit)
            advanceTo(double(steps + 1) / 10);
        return probe->outcome() ? std::optional(elapsed()) : std::nullopt;
    }

    QStringList log() { return test::logLines(QStringLiteral("audio check")); }
};

AudioCheckOutcome completed(std::optional<bool> microphone, bool call) {
    return AudioCheckOutcome::completed({microphone, call});
}

} // namespace

TEST_F(SystemAudioProbeTest, HearsItsOwnToneOnTheCallSide) {
    const struct {
        bool endsWhenTheCallLaneHears;
        double decidedAt;
    } cases[] = {{true, 1.1}, {false, 5.8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endsWhenTheCallLaneHears);
        const int plays = tones.plays();
        Gate gate;
        hold(SimAudioCall::startInput, gate);
        run(true, c.endsWhenTheCallLaneHears);
        gate.waitUntilReached();
        advanceTo(0.8);
        EXPECT_FALSE(probe->isReady());
        release(gate);
        ASSERT_TRUE(probe->isReady());
        const auto folder = probe->captureFolder();
        ASSERT_TRUE(folder);
        EXPECT_TRUE(QDir(*folder).exists());
        ASSERT_EQ(audio.liveTaps(), 1);

        advanceTo(1.0);
        EXPECT_EQ(tones.plays(), plays + 1);
        EXPECT_EQ(tones.lastVolume(), 0.1f); // tests run in QA mode
        auto sample = probe->sample();
        ASSERT_TRUE(sample && sample->system && sample->microphone);
        EXPECT_EQ(sample->callID, "audio-check");
        EXPECT_NEAR(sample->elapsed, 0.2, 1e-9);
        EXPECT_GT(sample->system->peak, AudibleFloor::amplitude);
        EXPECT_FALSE(sample->microphone->lastAudioAt);

        EXPECT_NEAR(decisionTime().value_or(-1), c.decidedAt, 1e-6);
        EXPECT_FALSE(probe->sample());
        settle();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].outcome, completed(false, true));
        EXPECT_NEAR(reports[0].at, c.decidedAt, 1e-6);
        EXPECT_FALSE(QDir(*folder).exists());
        EXPECT_EQ(audio.installedStreams(), 0);
        EXPECT_EQ(audio.liveTaps(), 0);
        EXPECT_GE(tones.stops(), 1);

        // Nothing changes after the decision.
        probe->cancel(AudioCheckCancellation::callBegan);
        advanceTo(elapsed() + 1);
        EXPECT_EQ(probe->outcome(), completed(false, true));
        EXPECT_EQ(reports.size(), 1u);
    }
    EXPECT_EQ(log().count("INFO audio check: playing the 300 ms tone at -20 dBFS, attenuated for QA"), 2);
    EXPECT_EQ(log().count("INFO audio check: completed(microphoneHeard: false, callHeard: true)"), 2);
}

TEST_F(SystemAudioProbeTest, ACheckWithoutTheMicrophoneHasNoMicrophoneLane) {
    run(false, true);
    ASSERT_TRUE(probe->isReady());
    ASSERT_EQ(audio.liveTaps(), 1);
    const auto sample = probe->sample();
    ASSERT_TRUE(sample);
    EXPECT_FALSE(sample->microphone);
    EXPECT_TRUE(sample->system);
    EXPECT_NEAR(decisionTime().value_or(-1), 1.1, 1e-6);
    settle();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].outcome, completed(std::nullopt, true));
    EXPECT_EQ(audio.callCount(SimAudioCall::defaultInputDevice), 0);
}

TEST_F(SystemAudioProbeTest, ToneBeforeReadinessIsPlayedOnceMore) {
    Gate gate;
    hold(SimAudioCall::startInput, gate);
    run(false, true);
    gate.waitUntilReached();
    advanceTo(2.5);
    EXPECT_EQ(tones.plays(), 1);
    release(gate);
    advanceTo(3.4);
    EXPECT_EQ(tones.plays(), 1);
    EXPECT_FALSE(probe->outcome());
    advanceTo(3.5);
    EXPECT_EQ(tones.plays(), 2);
    EXPECT_NEAR(decisionTime().value_or(-1), 3.6, 1e-6);
    EXPECT_EQ(log().count(
                  "INFO audio check: the tone played before capture was ready, playing it once more for the "
                  "test"),
              1);
}

TEST_F(SystemAudioProbeTest, CaptureThatNeverStartsTimesOutAndReportsBeforeTheTeardown) {
    Gate gate;
    hold(SimAudioCall::startInput, gate);
    run(true, true);
    gate.waitUntilReached();
    const auto folder = probe->captureFolder();
    ASSERT_TRUE(folder);
    advanceTo(19.9);
    EXPECT_FALSE(probe->outcome());
    advanceTo(20.0);
    EXPECT_EQ(probe->outcome(), AudioCheckOutcome::timedOut());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports[0].at, 20.0, 1e-6);
    EXPECT_TRUE(QDir(*folder).exists()); // the device call still holds the capture

    release(gate);
    EXPECT_FALSE(QDir(*folder).exists());
    EXPECT_EQ(audio.installedStreams(), 0);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(
        log().count("ERROR audio check: capture did not start within 20 s, it is torn down when the device "
                    "returns"),
        1);
    EXPECT_EQ(log().count("INFO audio check: timedOut"), 1);
}

TEST_F(SystemAudioProbeTest, EveryRaceReportsTheFirstDecisionOnce) {
    struct Case {
        const char* name;
        SimAudioCall heldCall;
        std::function<void(SystemAudioProbeTest&)> race;
        AudioCheckOutcome expected;
    };
    const Case cases[] = {
        {"call begins while the device start is held", SimAudioCall::installInput,
         [](SystemAudioProbeTest& t) {
             t.probe->cancel(AudioCheckCancellation::callBegan);
             t.probe->cancel(AudioCheckCancellation::interrupted);
         },
         AudioCheckOutcome::cancelledByCall()},
        {"call begins after the time-out", SimAudioCall::startInput,
         [](SystemAudioProbeTest& t) {
             t.advanceTo(20);
             t.probe->cancel(AudioCheckCancellation::callBegan);
         },
         AudioCheckOutcome::timedOut()},
        {"interrupted, then the probe is dropped", SimAudioCall::startInput,
         [](SystemAudioProbeTest& t) {
             t.probe->cancel(AudioCheckCancellation::interrupted);
             t.probe.reset();
         },
         AudioCheckOutcome::interrupted()},
        {"the probe is dropped while capture is held", SimAudioCall::startInput,
         [](SystemAudioProbeTest& t) { t.probe.reset(); }, AudioCheckOutcome::interrupted()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gate gate;
        hold(c.heldCall, gate);
        run(true, true);
        gate.waitUntilReached();
        advanceTo(0.5);
        c.race(*this);
        gate.open();
        queueBlocked = false;
        audio.before(c.heldCall, {});
        // Whatever is left of the check finishes on its own queue.
        ASSERT_TRUE(
            test::processEventsUntil([&] { return !reports.empty() && audio.installedStreams() == 0; }));
        if (probe)
            advanceTo(elapsed() + 2);
        QCoreApplication::processEvents();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].outcome, c.expected);
        EXPECT_EQ(audio.liveTaps(), 0);
        probe.reset();
    }
    EXPECT_EQ(log().count("INFO audio check: capture was cancelled before it started"), 1);
}

TEST_F(SystemAudioProbeTest, DeviceFailuresFailTheCheck) {
    const struct {
        SimAudioCall call;
        const char* message;
    } cases[] = {
        {SimAudioCall::createTap, "Creating the process tap failed with Core Audio status 7"},
        {SimAudioCall::defaultInputDevice,
         "Reading the default input device failed with Core Audio status 7"},
        {SimAudioCall::inputFormat, "Reading the microphone's format failed with Core Audio status 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        audio.fail(c.call, 7);
        run(true, true);
        EXPECT_FALSE(probe->captureFolder());
        EXPECT_EQ(audio.installedStreams(), 0);
        EXPECT_EQ(audio.liveTaps(), 0);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].outcome, AudioCheckOutcome::failed(c.message));
        EXPECT_EQ(log().count(QStringLiteral("ERROR audio check failed: ") + c.message), 1);
        audio.fail(c.call, 0);
    }
}

TEST_F(SystemAudioProbeTest, WithoutAMicrophoneOrATheCheckGoesOn) {
    audio.setDefaultInputDevice(noAudioObject);
    tones.failNextLoad(QStringLiteral("no output"));
    run(true, true);
    ASSERT_TRUE(probe->isReady());
    EXPECT_NEAR(decisionTime().value_or(-1), 5.0, 1e-6);
    settle();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].outcome, completed(false, false));
    EXPECT_EQ(log().count("ERROR audio check: the tone could not be played: no output"), 1);
}

TEST_F(SystemAudioProbeTest, FixturesPretendWithoutTouchingDevices) {
    using F = AudioCheckFixture;
    const struct {
        F fixture;
        bool microphone;
        bool ends;
        AudioCheckOutcome expected;
        double at;
    } cases[] = {
        {F::both, true, true, completed(true, true), 0.4}, // the first poll after the start at 0.3
        {F::youSilent, true, true, completed(false, true), 0.4},
        {F::youSilent, true, false, completed(false, true), 5.3},
        {F::callSilent, true, true, completed(true, false), 5.3},
        {F::bothSilent, false, true, completed(std::nullopt, false), 5.3},
        {F::failed, true, true, AudioCheckOutcome::failed("QA: the audio check was asked to fail"), 0.3},
        {F::timeout, true, true, AudioCheckOutcome::timedOut(), 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.fixture).toStdString() + (c.ends ? " ending" : " listening"));
        const QString line =
            QStringLiteral("INFO audio check: using the QA fixture %1 instead of the audio devices")
                .arg(rawValue(c.fixture));
        const auto before = log().count(line);
        run(c.microphone, c.ends, c.fixture);
        EXPECT_NEAR(decisionTime().value_or(-1), c.at, 1e-6);
        settle();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].outcome, c.expected);
        EXPECT_NEAR(reports[0].at, c.at, 1e-6);
        EXPECT_EQ(log().count(line), before + 1);
    }
    EXPECT_EQ(audio.callCount(SimAudioCall::createTap), 0);
    EXPECT_EQ(audio.callCount(SimAudioCall::defaultInputDevice), 0);
    EXPECT_EQ(tones.plays(), 0);
}

TEST_F(SystemAudioProbeTest, FixtureSamplesAreSynthetic) {
    run(true, false, AudioCheckFixture::youSilent);
    EXPECT_FALSE(probe->sample());
    advanceTo(0.3);
    ASSERT_TRUE(probe->isReady());
    advanceTo(1.3);
    const auto sample = probe->sample();
    ASSERT_TRUE(sample && sample->microphone && sample->system);
    EXPECT_NEAR(sample->elapsed, 1.0, 1e-9);
    EXPECT_EQ(sample->microphone->level, 0.0f);
    EXPECT_FALSE(sample->microphone->lastAudioAt);
    EXPECT_NEAR(sample->system->level, 0.2f + 0.15f * std::sin(7.0f + 2.0f), 1e-6);
    EXPECT_EQ(sample->system->peak, 0.35f);
    EXPECT_EQ(sample->system->lastAudioAt, clock.hostTimeNanos());
    EXPECT_EQ(sample->system->startedAt, sample->microphone->startedAt);
    EXPECT_EQ(sample->system->lastBufferAt, clock.hostTimeNanos());
}
