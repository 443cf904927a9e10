#include "Audio/AudioProcessMonitor.h"
#include "Platform/Simulated/SimAudioSystem.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

const WatchedApp slack{"Slack", "com.tinyspeck.slackmacgap"};
const WatchedApp zoom{"Zoom", "us.zoom"};

class AudioProcessMonitorTest : public testing::Test {
protected:
    SimAudioSystem sim;
    int changes = 0;
    AudioProcessMonitor monitor{sim, [this] { ++changes; }};
    AudioDeviceId headset = sim.addDevice("Headset", {48000, 1});
    AudioDeviceId laptop = sim.addDevice("Built-in", {48000, 2});
};

TEST_F(AudioProcessMonitorTest, AnAuxiliaryProcessHoldingTheMicrophoneMakesTheAppCapture) {
    const auto main = sim.addProcess(100, {"com.tinyspeck.slackmacgap"});
    const auto helper = sim.addProcess(101, {"com.tinyspeck.slackmacgap.helper"});
    sim.addProcess(102, {"org.mozilla.firefox"});
    sim.setInput(helper, {headset});

    const auto records = monitor.activity({slack});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (AppAudioActivity{slack, {main, helper}, {headset}, true, false}));
}

TEST_F(AudioProcessMonitorTest, OnlyEnabledAppsGetRecordsInTheirOrder) {
    WatchedApp disabled{"Teams", "com.microsoft.teams", false};
    const auto records = monitor.activity({zoom, disabled, slack});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (AppAudioActivity{zoom, {}, {}, false, false}));
    EXPECT_EQ(records[1].app, slack);
}

TEST_F(AudioProcessMonitorTest, APrefixMatchesAnyIdentifierOfAProcess) {
    // A Linux process goes by several names: its Flatpak id, executable, and the alias other
    // platforms use. Overlapping prefixes both claim it; an empty prefix claims everything.
    const auto flatpak = sim.addProcess(200, {"com.slack.Slack", "slack", "com.tinyspeck.slackmacgap"});
    const auto nameless = sim.addProcess(201, {});
    const WatchedApp shorter{"Tiny", "com.tiny"};
    const WatchedApp everything{"Anything", ""};
    const WatchedApp caseDiffers{"Upper", "COM.SLACK"};

    const auto records = monitor.activity({slack, shorter, everything, caseDiffers});
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].processObjects, std::vector<AudioProcessId>{flatpak});
    EXPECT_EQ(records[1].processObjects, std::vector<AudioProcessId>{flatpak});
    EXPECT_EQ(records[2].processObjects, (std::vector<AudioProcessId>{flatpak, nameless}));
    EXPECT_TRUE(records[3].processObjects.empty());
}

TEST_F(AudioProcessMonitorTest, InputDevicesComeOnceAndOnlyFromCapturingProcesses) {
    const auto a = sim.addProcess(300, {"us.zoom.xos"});
    const auto b = sim.addProcess(301, {"us.zoom.helper"});
    const auto player = sim.addProcess(302, {"us.zoom.player"});
    sim.setInput(a, {headset});
    sim.setInput(b, {headset, laptop});
    sim.setRunsOutput(player, true);

    const auto record = monitor.activity({zoom}).at(0);
    EXPECT_TRUE(record.isCapturingInput);
    EXPECT_TRUE(record.isPlayingOutput);
    EXPECT_EQ(record.inputDevices, (std::vector<AudioDeviceId>{headset, laptop}));
}

TEST_F(AudioProcessMonitorTest, AudioSystemFailuresReadAsSilence) {
    const auto process = sim.addProcess(400, {"us.zoom.xos"});
    sim.setInput(process, {headset});
    sim.setRunsOutput(process, true);
    struct Case {
        SimAudioCall call;
        AppAudioActivity expected;
    };
    const Case cases[] = {
        {SimAudioCall::processes, {zoom, {}, {}, false, false}},
        {SimAudioCall::processIdentifiers, {zoom, {}, {}, false, false}},
        {SimAudioCall::processRunsInput, {zoom, {process}, {}, false, true}},
        {SimAudioCall::processInputDevices, {zoom, {process}, {}, true, true}},
        {SimAudioCall::processRunsOutput, {zoom, {process}, {headset}, true, false}},
    };
    for (const Case& c : cases) {
        sim.fail(c.call, -1);
        EXPECT_EQ(monitor.activity({zoom}).at(0), c.expected) << int(c.call);
        sim.fail(c.call, 0);
    }
    EXPECT_EQ(changes, 0); // activity reads; it never notifies
}

TEST_F(AudioProcessMonitorTest, ChangesOfTheListAndOfAnyProcessReachTheOwner) {
    const auto before = sim.addProcess(500, {"org.gnome.Music"});
    monitor.start();
    EXPECT_EQ(changes, 0);

    // An existing process, watched or not, is observed from the start.
    sim.setRunsOutput(before, true);
    EXPECT_EQ(changes, 1);

    const auto call = sim.addProcess(501, {"com.tinyspeck.slackmacgap"});
    EXPECT_EQ(changes, 2);
    sim.setInput(call, {headset});
    EXPECT_EQ(changes, 3);
    sim.setRunsOutput(call, true);
    EXPECT_EQ(changes, 4);

    // A process that left is forgotten along with its listener.
    const int listeners = sim.liveListeners();
    sim.removeProcess(call);
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(sim.liveListeners(), listeners - 1);
}

TEST(AudioProcessMonitor, NothingIsCalledOrLeftBehindOnceTheMonitorIsGone) {
    SimAudioSystem sim;
    int changes = 0;
    const auto process = sim.addProcess(600, {"us.zoom.xos"});
    {
        AudioProcessMonitor monitor(sim, [&] { ++changes; });
        monitor.start();
        EXPECT_EQ(sim.liveListeners(), 2);
    }
    EXPECT_EQ(sim.liveListeners(), 0);
    sim.setRunsInput(process, true);
    sim.addProcess(601, {"us.zoom.helper"});
    EXPECT_EQ(changes, 0);
}

} // namespace
