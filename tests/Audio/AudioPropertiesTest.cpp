#include "Audio/AudioProperties.h"
#include "Platform/Simulated/SimAudioSystem.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

TEST(AudioSystemError, DescribesItselfWithTheSignedDecimalStatus) {
    struct Case {
        AudioSystemError error;
        QString text;
    };
    const Case cases[] = {
        {{"Reading stream format", -50}, "Reading stream format failed with Core Audio status -50"},
        // A four-character code prints as its big-endian value, never as characters.
        {{"Creating the process tap", 0x216F626A /* '!obj' */},
         "Creating the process tap failed with Core Audio status 560947818"},
        {{"Attaching to the mic device", 2}, "Attaching to the mic device failed with Core Audio status 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error.description(), c.text);
}

TEST(AudioProperties, FailuresBecomeEmptyOrAbsentExceptTheFormats) {
    SimAudioSystem sim;
    const auto device = sim.addDevice("Headset", {44100, 1});
    const auto process = sim.addProcess(4242, {"us.zoom.xos"});
    sim.setDefaultInputDevice(device);
    auto tap = sim.createTap({AudioTapTarget::Kind::mixdown, {process}});
    ASSERT_TRUE(tap);

    EXPECT_EQ(AudioProperties::processList(sim), std::vector<AudioProcessId>{process});
    EXPECT_EQ(AudioProperties::processObject(sim, 4242), process);
    EXPECT_EQ(AudioProperties::defaultInputDevice(sim), device);
    EXPECT_EQ(AudioProperties::deviceName(sim, device), "Headset");
    EXPECT_EQ(AudioProperties::streamFormat(sim, device), (AudioStreamFormat{44100, 1}));

    // A pid without audio streams has no process, the same as a failing lookup.
    EXPECT_FALSE(AudioProperties::processObject(sim, 7));

    for (auto call : {SimAudioCall::processes, SimAudioCall::processForPid, SimAudioCall::defaultInputDevice,
                      SimAudioCall::deviceName, SimAudioCall::inputFormat, SimAudioCall::tapFormat})
        sim.fail(call, -50);
    EXPECT_TRUE(AudioProperties::processList(sim).empty());
    EXPECT_FALSE(AudioProperties::processObject(sim, 4242));
    EXPECT_FALSE(AudioProperties::defaultInputDevice(sim));
    EXPECT_FALSE(AudioProperties::deviceName(sim, device));
    EXPECT_EQ(AudioProperties::streamFormat(sim, device).error(),
              (AudioSystemError{"Reading stream format", -50}));
    EXPECT_EQ(AudioProperties::tapFormat(sim, *tap).error(),
              (AudioSystemError{"Reading stream format", -50}));
}

TEST(AudioProperties, AnEmptyDeviceNameOrNoDefaultDeviceIsAbsent) {
    SimAudioSystem sim;
    const auto unnamed = sim.addDevice("", {48000, 1});
    EXPECT_FALSE(AudioProperties::deviceName(sim, unnamed));
    EXPECT_FALSE(AudioProperties::defaultInputDevice(sim));
}

} // namespace
