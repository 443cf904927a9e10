#include "Audio/ProcessTap.h"

#include "Platform/Simulated/SimAudioSystem.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(ProcessTap, FailuresLeaveNoTapBehind) {
    struct Case {
        SimAudioCall failing;
        QString error;
    };
    for (const Case& c :
         {Case{SimAudioCall::createTap, "Creating the process tap failed with Core Audio status 3"},
          Case{SimAudioCall::tapFormat, "Reading stream format failed with Core Audio status 3"}}) {
        SimAudioSystem audio;
        audio.fail(c.failing, 3, 1);
        const auto tap = ProcessTap::create(audio, {AudioTapTarget::Kind::globalExcluding, {}});
        ASSERT_FALSE(tap);
        EXPECT_EQ(tap.error().description(), c.error);
        EXPECT_EQ(audio.liveTaps(), 0);

        // The next attempt makes a fresh tap.
        const auto retried = ProcessTap::create(audio, {AudioTapTarget::Kind::globalExcluding, {}});
        ASSERT_TRUE(retried);
        EXPECT_EQ(audio.liveTaps(), 1);
    }
}

TEST(ProcessTap, IsDestroyedOnceWhateverTheOwnerDoes) {
    SimAudioSystem audio;
    audio.setTapFormat({44100, 1});
    const auto app = audio.addProcess(10, {"zoom.us"});
    auto first = ProcessTap::create(audio, {AudioTapTarget::Kind::mixdown, {app}});
    auto second = ProcessTap::create(audio, {AudioTapTarget::Kind::mixdown, {app}});
    ASSERT_TRUE(first && second);
    EXPECT_NE((*first)->device(), (*second)->device());
    EXPECT_EQ((*first)->format(), (AudioStreamFormat{44100, 1}));
    EXPECT_EQ(audio.tapTarget((*first)->device()), (AudioTapTarget{AudioTapTarget::Kind::mixdown, {app}}));

    (*first)->destroy();
    (*first)->destroy();
    EXPECT_EQ(audio.liveTaps(), 1);
    second->reset(); // an owner that forgot to destroy it
    first->reset();
    EXPECT_EQ(audio.liveTaps(), 0);
    EXPECT_EQ(audio.callCount(SimAudioCall::destroyTap), 2);
}
