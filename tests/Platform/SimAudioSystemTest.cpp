#include "Platform/Simulated/SimAudioSystem.h"
#include "Support/Foundation/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace corvane;

namespace {

// Counts buffers and their frames as a stream's callback receives them.
struct Received {
    std::atomic<int> buffers = 0;
    std::atomic<std::uint32_t> frames = 0;
    AudioInputCallback callback() {
        return [this](const AudioInputBuffer& buffer) {
            ++buffers;
            frames += buffer.frames;
        };
    }
};

TEST(SimAudioSystem, StreamsDeliverOnlyBetweenStartAndStop) {
    SimAudioSystem sim;
    SerialQueue queue("test.sim");
    const auto device = sim.addDevice("Mic", {16000, 1});
    Received received;
    auto stream = sim.installInput(device, queue, received.callback());
    ASSERT_TRUE(stream);
    const auto tenth = SimBuffer::constant({16000, 1}, 1600, {0.5f}, 1);

    EXPECT_FALSE(sim.push(device, tenth)); // installed, not started
    ASSERT_EQ(sim.startInput(*stream), audioNoError);
    EXPECT_TRUE(sim.push(device, tenth));
    sim.drain();
    ASSERT_EQ(sim.stopInput(*stream), audioNoError);
    EXPECT_FALSE(sim.push(device, tenth));
    sim.drain();
    EXPECT_EQ(received.buffers, 1);
    EXPECT_EQ(received.frames, 1600u);

    EXPECT_EQ(sim.installedStreams(), 1);
    EXPECT_EQ(sim.destroyInput(*stream), audioNoError);
    EXPECT_EQ(sim.installedStreams(), 0);
    EXPECT_EQ(sim.destroyInput(*stream), SimAudioSystem::badObject);
}

TEST(SimAudioSystem, AProcessIsHeardByTheTapsThatCaptureIt) {
    SimAudioSystem sim;
    SerialQueue queue("test.sim");
    const auto call = sim.addProcess(10, {"us.zoom.xos"});
    const auto music = sim.addProcess(11, {"org.gnome.Music"});
    const auto mixdown = *sim.createTap({AudioTapTarget::Kind::mixdown, {call}});
    const auto allButCall = *sim.createTap({AudioTapTarget::Kind::globalExcluding, {call}});
    const auto everything = *sim.createTap({AudioTapTarget::Kind::globalExcluding, {}});
    EXPECT_EQ(sim.liveTaps(), 3);
    EXPECT_EQ(sim.tapFormat(mixdown), (AudioStreamFormat{48000, 1}));
    EXPECT_EQ(sim.inputFormat(mixdown), (AudioStreamFormat{48000, 1}));

    Received heard[3];
    const AudioTapId taps[] = {mixdown, allButCall, everything};
    for (int i = 0; i < 3; ++i) {
        auto stream = sim.installInput(taps[i], queue, heard[i].callback());
        ASSERT_TRUE(stream);
        sim.startInput(*stream);
    }
    const auto buffer = SimBuffer::constant({48000, 1}, 480, {0.1f}, 1);
    sim.play(call, buffer);
    sim.play(music, buffer);
    sim.drain();
    EXPECT_EQ(heard[0].buffers, 1);
    EXPECT_EQ(heard[1].buffers, 1);
    EXPECT_EQ(heard[2].buffers, 2);

    for (auto tap : taps)
        EXPECT_EQ(sim.destroyTap(tap), audioNoError);
    EXPECT_EQ(sim.liveTaps(), 0);
}

TEST(SimAudioSystem, ScriptedFailuresAndHooks) {
    SimAudioSystem sim;
    const auto device = sim.addDevice("Mic", {48000, 2});
    std::vector<QString> steps;
    sim.before(SimAudioCall::deviceName, [&] { steps.push_back("before"); });
    sim.after(SimAudioCall::deviceName, [&] { steps.push_back("after"); });
    sim.fail(SimAudioCall::deviceName, -10, 2);

    EXPECT_EQ(sim.deviceName(device).error(), -10);
    EXPECT_EQ(sim.deviceName(device).error(), -10);
    EXPECT_EQ(sim.deviceName(device), "Mic");
    EXPECT_EQ(sim.callCount(SimAudioCall::deviceName), 3);
    EXPECT_EQ(steps, (std::vector<QString>{"before", "after", "before", "after", "before", "after"}));
}

TEST(SimAudioSystem, AListenerRemovedByAnotherIsNotCalled) {
    SimAudioSystem sim;
    int second = 0;
    AudioListenerId secondId = 0;
    sim.addProcessListListener([&] { sim.removeListener(secondId); });
    secondId = sim.addProcessListListener([&] { ++second; });
    sim.addProcess(1, {"a"});
    EXPECT_EQ(second, 0);
    EXPECT_EQ(sim.liveListeners(), 1);
}

} // namespace
