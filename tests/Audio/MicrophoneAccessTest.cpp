#include "Audio/MicrophoneAccess.h"

#include "Platform/Simulated/SimAudioSystem.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(MicrophoneAccess, AuthorizedOnlyWhileTheSoundServerOffersAnInput) {
    SimAudioSystem audio;
    const AudioDeviceId mic = audio.addDevice("Desk Microphone", AudioStreamFormat{48000, 1});
    audio.setDefaultInputDevice(mic);
    EXPECT_EQ(liveMicrophoneAuthorization(audio), MicrophoneAuthorization::authorized);
    // The server stops answering.
    audio.fail(SimAudioCall::defaultInputDevice, 1, 1);
    EXPECT_EQ(liveMicrophoneAuthorization(audio), MicrophoneAuthorization::denied);
    EXPECT_EQ(liveMicrophoneAuthorization(audio), MicrophoneAuthorization::authorized);
    // No input source at all.
    audio.removeDevice(mic);
    EXPECT_EQ(liveMicrophoneAuthorization(audio), MicrophoneAuthorization::denied);
}
