#include "Audio/LevelMonitor.h"
#include "Audio/DeviceRecorder.h"
#include "LogLines.h"
#include "Platform/Simulated/SimAudioSystem.h"
#include "Support/Foundation/ManualClock.h"
#include "TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

class LevelMonitorTest : public ::testing::Test {
protected:
    ManualClock clock;
    int samples = 0;
    std::optional<CaptureSample> next;
    std::shared_ptr<LevelMonitor> monitor = std::make_shared<LevelMonitor>(
        [this]() -> std::optional<CaptureSample> {
            ++samples;
            return next;
        },
        clock, clock);

    // A recording whose microphone plays at -20 dBFS (mapped 0.6) now.
    void recordLoudMicrophone() {
        AudioLaneSample lane;
        lane.level = 0.1f;
        lane.lastBufferAt = clock.hostTimeNanos() + 10'000'000'000; // always fresh
        lane.lastAudioAt = lane.lastBufferAt;
        next = CaptureSample{QStringLiteral("call"), lane, std::nullopt, std::nullopt, 4.0};
    }

    QStringList log() { return test::logLines(QStringLiteral("level monitor:")); }
};

RecordingHealth health(bool muted, LaneState::Attention call = {}) {
    RecordingHealth health;
    health.call = std::move(call);
    health.muted = muted;
    health.callUnverified = true; // never looked at by the monitor
    return health;
}

bool allZero(const LaneState& lane) {
    return std::all_of(lane.history.begin(), lane.history.end(), [](double v) { return v == 0; });
}

} // namespace

TEST_F(LevelMonitorTest, FirstSteppedMeterPollsAtOnceThenEveryQuarterSecond) {
    monitor->meterAppeared(MeterCadence::stepped);
    EXPECT_EQ(monitor->ticks(), 1);
    EXPECT_EQ(log(), QStringList{"INFO level monitor: a meter is visible, polling every 250 ms"});
    clock.advance(0.2);
    EXPECT_EQ(monitor->ticks(), 1);
    clock.advance(0.8);
    EXPECT_EQ(monitor->ticks(), 5);
    EXPECT_EQ(samples, 5);
}

TEST_F(LevelMonitorTest, CadenceFollowsTheSmoothMeters) {
    MeterLease smooth(monitor);
    MeterLease stepped(monitor);
    smooth.attach(MeterCadence::smooth);
    recordLoudMicrophone();
    clock.advance(0.3);
    ASSERT_EQ(monitor->ticks(), 4);

    // A stepped meter joining a smooth one only counts.
    stepped.attach(MeterCadence::stepped);
    EXPECT_EQ(monitor->ticks(), 4);
    EXPECT_EQ(monitor->visibleMeters(), 2);
    clock.advance(0.1);
    EXPECT_EQ(monitor->ticks(), 5);

    // The smooth one leaving slows polling and keeps the history.
    smooth.detach();
    EXPECT_EQ(monitor->ticks(), 6);
    EXPECT_NEAR(monitor->you().history[28], 0.6, 1e-6);
    clock.advance(0.2);
    EXPECT_EQ(monitor->ticks(), 6);
    clock.advance(0.05);
    EXPECT_EQ(monitor->ticks(), 7);

    // A smooth one joining stepped ones clears the history gathered at the slower rate.
    smooth.attach(MeterCadence::smooth);
    EXPECT_EQ(monitor->ticks(), 8);
    EXPECT_NEAR(monitor->you().history.back(), 0.6, 1e-6);
    EXPECT_EQ(monitor->you().history[28], 0.0);

    EXPECT_EQ(log(), (QStringList{"INFO level monitor: a meter is visible, polling every 100 ms",
                                  "INFO level monitor: polling every 250 ms",
                                  "INFO level monitor: polling every 100 ms"}));
}

TEST_F(LevelMonitorTest, LastMeterLeavingStopsPollingAndLogsTheTicks) {
    MeterLease lease(monitor);
    lease.attach(MeterCadence::stepped);
    clock.advance(4.0); // 16 polls
    monitor->reset();
    clock.advance(9.25); // 37 polls since the reset
    lease.detach();
    EXPECT_FALSE(monitor->isPolling());
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(5);
    EXPECT_EQ(monitor->ticks(), 37);
    EXPECT_EQ(log().last(), "INFO level monitor: no meter is visible, polling stopped after 37 ticks");
}

TEST_F(LevelMonitorTest, LeasesAreCountedOnceAndSurplusDeparturesChangeNothing) {
    MeterLease lease(monitor);
    lease.detach();
    monitor->meterDisappeared(MeterCadence::smooth);
    EXPECT_EQ(monitor->visibleMeters(), 0);
    EXPECT_EQ(monitor->smoothMeters(), 0);

    lease.attach(MeterCadence::stepped);
    lease.attach(MeterCadence::stepped);
    EXPECT_EQ(monitor->visibleMeters(), 1);
    lease.attach(MeterCadence::smooth);
    EXPECT_EQ(monitor->visibleMeters(), 1);
    EXPECT_EQ(monitor->smoothMeters(), 1);
    EXPECT_EQ(monitor->cadence(), MeterCadence::smooth);
    EXPECT_EQ(lease.attachedWith(), MeterCadence::smooth);
    clock.advance(0.1);
    const int ticks = monitor->ticks();
    clock.advance(0.1);
    EXPECT_EQ(monitor->ticks(), ticks + 1);

    // A smooth departure more than were counted keeps the smooth count at 0.
    monitor->meterAppeared(MeterCadence::stepped);
    lease.detach();
    monitor->meterDisappeared(MeterCadence::smooth);
    EXPECT_EQ(monitor->smoothMeters(), 0);
    EXPECT_EQ(monitor->visibleMeters(), 0);
    EXPECT_FALSE(monitor->isPolling());
}

TEST_F(LevelMonitorTest, ALeaseDroppedWhileAttachedLetsGoOnTheMainThread) {
    auto lease = std::make_unique<MeterLease>(monitor);
    lease->attach(MeterCadence::smooth);
    std::weak_ptr<LevelMonitor> weak = monitor;
    lease.reset();
    monitor.reset(); // the pending departure keeps the monitor alive
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->visibleMeters(), 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(log().last(), "INFO level monitor: no meter is visible, polling stopped after 1 ticks");
}

TEST_F(LevelMonitorTest, SupervisePublishesOnlyTheLanesThatChanged) {
    int you = 0;
    int call = 0;
    QObject::connect(monitor.get(), &LevelMonitor::youChanged, [&] { ++you; });
    QObject::connect(monitor.get(), &LevelMonitor::callChanged, [&] { ++call; });
    monitor->supervise(RecordingHealth{});
    EXPECT_EQ(you + call, 0);

    monitor->supervise(health(true));
    EXPECT_EQ(you, 1);
    EXPECT_EQ(call, 0);
    EXPECT_TRUE(monitor->you().muted);

    monitor->supervise(health(true, LaneState::Attention::captureError("The tap went away")));
    EXPECT_EQ(you, 1);
    EXPECT_EQ(call, 1);
    EXPECT_EQ(monitor->call().attention.message(), "The tap went away");
    EXPECT_FALSE(monitor->call().muted);

    // Every poll publishes both lanes, changed or not.
    monitor->tick();
    EXPECT_EQ(you, 2);
    EXPECT_EQ(call, 2);
}

TEST_F(LevelMonitorTest, PollsWithoutARecordingReadAsSilence) {
    recordLoudMicrophone();
    monitor->tick();
    ASSERT_TRUE(monitor->you().heardAnything);
    EXPECT_EQ(monitor->you().capturedFor, 4.0);
    EXPECT_FALSE(monitor->call().heardAnything);
    EXPECT_EQ(monitor->call().capturedFor, 4.0);

    next.reset();
    clock.advance(1);
    monitor->tick();
    EXPECT_FALSE(monitor->you().heardAnything);
    EXPECT_EQ(monitor->you().capturedFor, 0.0);
    EXPECT_EQ(monitor->you().history.back(), 0.0);
}

TEST_F(LevelMonitorTest, ResetAndCollapse) {
    recordLoudMicrophone();
    monitor->tick();
    monitor->supervise(health(true));
    clock.advance(0.5);
    monitor->collapse();
    EXPECT_EQ(monitor->you().collapsedAt, clock.now());
    EXPECT_EQ(monitor->call().collapsedAt, clock.now());
    clock.advance(0.35);
    EXPECT_TRUE(monitor->you().isIdle(clock.now()));

    monitor->reset();
    EXPECT_EQ(monitor->you(), LaneState{});
    EXPECT_EQ(monitor->call(), LaneState{});
    EXPECT_TRUE(allZero(monitor->you()));
    EXPECT_EQ(monitor->ticks(), 0);
}

// A recorder that gets half a second of audio at once still moves a smooth meter every 0.1 s:
// each poll sees the slice of the buffer that is due, and the last slice stays fresh until the
// next buffer is due.
TEST(LevelMonitorCadence, LargeBuffersStillMoveTheMetersAtTheirCadence) {
    ManualClock clock;
    SimAudioSystem sim;
    const AudioStreamFormat format{16000, 1};
    const AudioDeviceId device = sim.addDevice("USB Headset", format);
    auto recorder = DeviceRecorder::create(sim, "mic", device, format, test::home() + "/mic.caf", clock);
    ASSERT_TRUE(recorder);
    ASSERT_TRUE((*recorder)->start([] { return true; }));
    LevelMonitor monitor(
        [&]() -> std::optional<CaptureSample> {
            return CaptureSample{"call", (*recorder)->sample(), std::nullopt, std::nullopt, 1.0};
        },
        clock, clock);

    // 0.5 s in ten 50 ms slices, each louder than the one before.
    SimBuffer half;
    half.frames = 8000;
    half.channels = 1;
    half.sampleRate = 16000;
    half.hostTimeNanos = clock.hostTimeNanos();
    for (int slice = 0; slice < 10; ++slice)
        half.samples.insert(half.samples.end(), 800, 0.02f * float(slice + 1));
    sim.push(device, half);
    sim.drain();

    monitor.meterAppeared(MeterCadence::smooth); // polls at once
    for (int poll = 1; poll < 5; ++poll)
        clock.advance(0.1);
    const auto& history = monitor.you().history;
    const std::vector<double> seen(history.end() - 5, history.end());
    std::vector<double> expected;
    for (int slice : {0, 2, 4, 6, 8})
        expected.push_back(LaneState::mapped(0.02f * float(slice + 1)));
    EXPECT_EQ(seen, expected);

    // The last slice holds until the buffer's time is over, then the lane goes quiet.
    clock.advance(0.1);
    EXPECT_EQ(monitor.you().history.back(), LaneState::mapped(0.2f));
    clock.advance(0.5);
    EXPECT_EQ(monitor.you().history.back(), 0.0);
    (*recorder)->stop();
}
