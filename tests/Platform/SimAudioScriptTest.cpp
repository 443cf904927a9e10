#include "Platform/Simulated/SimAudioScript.h"

#include "Support/Foundation/ManualClock.h"
#include "Support/Foundation/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace corvane;

TEST(SimAudioScript, RefusesScriptsItCannotPlay) {
    SimAudioSystem audio;
    ManualClock clock;
    for (const QByteArray& script :
         {QByteArray("[]"), QByteArray("not json"), QByteArray(R"({"steps": [{"at": 1, "do": "dance"}]})"),
          QByteArray(R"({"steps": [{"do": "quit"}]})"), QByteArray(R"({"devices": [{"rate": 48000}]})")}) {
        EXPECT_FALSE(SimAudioScript::load(script, audio, clock, clock)) << script.toStdString();
    }
}

TEST(SimAudioScript, PlaysACallOnTheSimulatedSystem) {
    SimAudioSystem audio;
    ManualClock clock;
    auto script = SimAudioScript::load(R"({
        "devices": [{"name": "Desk Microphone", "rate": 16000, "channels": 1}],
        "steps": [{"at": 2, "do": "removeProcess", "process": "zoom"},
                  {"at": 0.5, "do": "addProcess", "as": "zoom", "pid": 42, "identifiers": ["us.zoom.xos"]},
                  {"at": 0.5, "do": "holdMicrophone", "process": "zoom"},
                  {"at": 0.5, "do": "play", "process": "zoom", "seconds": 1, "level": 0.5},
                  {"at": 3, "do": "quit"}]})",
                                       audio, clock, clock);
    ASSERT_TRUE(script);
    bool quit = false;
    (*script)->start([&] { quit = true; });

    const auto tap = audio.createTap({AudioTapTarget::Kind::globalExcluding, {}});
    ASSERT_TRUE(tap);
    SerialQueue queue("test.tap");
    std::atomic<int> buffers = 0;
    const auto stream = audio.installInput(*tap, queue, [&](const AudioInputBuffer& b) {
        if (!b.samples.empty() && b.samples[0] == 0.5f)
            ++buffers;
    });
    ASSERT_TRUE(stream);
    audio.startInput(*stream);

    clock.advance(0.6);
    const auto process = audio.processes()->at(0);
    EXPECT_EQ(audio.processRunsInput(process), true);
    EXPECT_EQ(audio.processRunsOutput(process), true);
    clock.advance(1.0);
    audio.drain();
    EXPECT_EQ(buffers, 10) << "one buffer every 0.1 s for the second it plays";
    EXPECT_EQ(audio.processRunsOutput(process), false) << "quiet once played";
    clock.advance(0.5);
    EXPECT_TRUE(audio.processes()->empty());
    EXPECT_FALSE(quit);
    clock.advance(1.0);
    EXPECT_TRUE(quit);
    audio.destroyInput(*stream);
    audio.destroyTap(*tap);
}
