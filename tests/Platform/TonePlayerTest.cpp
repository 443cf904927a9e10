// The tone players: the WAV reader they share, the simulated output, and the sound server's output
// heard by the audio check through a tap of everything on a private server.
#include "PulseServer.h"
#include "TestSupport.h"

#include "Audio/AudioCheckTone.h"
#include "Audio/SystemAudioProbe.h"
#include "Platform/Linux/PulseAudioSystem.h"
#include "Platform/Linux/PulseTonePlayer.h"
#include "Platform/Simulated/SimAudioSystem.h"
#include "Platform/Simulated/SimTonePlayer.h"
#include "Platform/WaveData.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Foundation/SerialQueue.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <mutex>

using namespace corvane;

namespace {

QByteArray withLE32(QByteArray bytes, int offset, std::uint32_t value) {
    qToLittleEndian(value, bytes.data() + offset);
    return bytes;
}

QByteArray withLE16(QByteArray bytes, int offset, std::uint16_t value) {
    qToLittleEndian(value, bytes.data() + offset);
    return bytes;
}

} // namespace

TEST(WaveData, ReadsTheTestToneAndRefusesDamagedFiles) {
    const QByteArray tone = AudioCheckTone::wave(48000);
    const auto wave = WaveData::parse(tone);
    ASSERT_TRUE(wave) << wave.error().toStdString();
    EXPECT_EQ(wave->sampleRate, 48000u);
    EXPECT_EQ(wave->channels, 1u);
    ASSERT_EQ(wave->samples.size(), 14400u);
    EXPECT_EQ(wave->samples[240], qFromLittleEndian<std::int16_t>(tone.constData() + 44 + 480));

    // An odd-sized chunk before the data is skipped with its padding byte.
    QByteArray withExtra = tone.left(36) + QByteArray("LIST\x03\0\0\0abc\0", 12) + tone.mid(36);
    withExtra = withLE32(withExtra, 4, std::uint32_t(withExtra.size() - 8));
    ASSERT_TRUE(WaveData::parse(withExtra));
    EXPECT_EQ(WaveData::parse(withExtra)->samples, wave->samples);

    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"empty", {}},
        {"not RIFF", QByteArray("RIFX") + tone.mid(4)},
        {"not WAVE", tone.left(8) + "AVI " + tone.mid(12)},
        {"data runs past the end", tone.left(1000)},
        {"8-bit", withLE16(tone, 34, 8)},
        {"float format", withLE16(tone, 20, 3)},
        {"no channels", withLE16(tone, 22, 0)},
        {"no data chunk", tone.left(36)},
        {"data before format", tone.left(12) + tone.mid(36)},
        {"huge chunk size", withLE32(tone, 16, 0xFFFFFFF0u)},
    };
    for (const auto& c : damaged)
        EXPECT_FALSE(WaveData::parse(c.bytes)) << c.name;
}

TEST(SimTonePlayer, PlaysIntoEveryTapThatHearsEverything) {
    ManualClock clock;
    SimAudioSystem audio;
    SimTonePlayer player(audio, clock);
    const AudioProcessId other = audio.addProcess(777, {QStringLiteral("org.example.Other")});
    const AudioTapId everything = audio.createTap({AudioTapTarget::Kind::globalExcluding, {}}).value();
    const AudioTapId otherOnly = audio.createTap({AudioTapTarget::Kind::mixdown, {other}}).value();

    SerialQueue queue(QStringLiteral("test.tone"));
    std::mutex mutex;
    std::map<AudioTapId, std::pair<std::size_t, float>> heard; // frames, peak
    for (AudioTapId tap : {everything, otherOnly}) {
        const AudioStreamId stream = audio
                                         .installInput(tap, queue,
                                                       [&, tap](const AudioInputBuffer& buffer) {
                                                           std::lock_guard lock(mutex);
                                                           auto& [frames, peak] = heard[tap];
                                                           frames += buffer.frames;
                                                           for (float v : buffer.samples)
                                                               peak = std::max(peak, std::abs(v));
                                                       })
                                         .value();
        ASSERT_EQ(audio.startInput(stream), audioNoError);
    }

    auto tone = player.load(AudioCheckTone::wave(48000));
    ASSERT_TRUE(tone);
    (*tone)->setVolume(0.5f);
    (*tone)->play();
    audio.drain();
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(heard[everything].first, 14400u);
        EXPECT_NEAR(heard[everything].second, 0.05f, 0.001f);
        EXPECT_EQ(heard[otherOnly].first, 0u);
    }
    EXPECT_EQ(player.plays(), 1);
    EXPECT_EQ(player.lastVolume(), 0.5f);
    EXPECT_NE(player.process(), noAudioObject);

    player.failNextLoad(QStringLiteral("no output"));
    EXPECT_EQ(player.load(AudioCheckTone::wave(48000)).error(), "no output");
    EXPECT_TRUE(player.load(AudioCheckTone::wave(48000)));
    EXPECT_FALSE(player.load(QByteArray("not a wave")));
}

TEST(PulseTonePlayer, WithoutASoundServerTheLoadFails) {
    qputenv("PULSE_SERVER", QByteArray("unix:") + test::home().toUtf8() + "/no-such-server");
    PulseTonePlayer player;
    const auto tone = player.load(AudioCheckTone::wave(48000));
    ASSERT_FALSE(tone);
    EXPECT_FALSE(tone.error().isEmpty());
}

namespace {

class PulseAudioCheckTest : public testing::TestWithParam<test::SoundServerKind> {};

} // namespace

// The whole check on a real server: the tone goes to the default (null) sink and comes back
// through the tap of everything. Nothing else plays, and the microphone stays quiet.
TEST_P(PulseAudioCheckTest, HearsItsOwnToneOnTheCallSide) {
    auto started = test::PulseServer::start(GetParam());
    ASSERT_TRUE(started) << started.error().toStdString();
    auto server = std::move(*started);
    server->exportToEnvironment();
    {
        PulseAudioSystem audio;
        PulseTonePlayer tones;
        std::optional<AudioCheckOutcome> outcome;
        SystemAudioProbe probe(true, true, std::nullopt, audio, tones);
        probe.run([&](const AudioCheckOutcome& decided) { outcome = decided; });
        ASSERT_TRUE(test::processEventsUntil([&] { return outcome.has_value(); }, 60000));
        EXPECT_EQ(*outcome, AudioCheckOutcome::completed({false, true}))
            << outcome->description().toStdString();
        probe.waitForCaptureQueue();
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, PulseAudioCheckTest,
                         testing::Values(test::SoundServerKind::pulseAudio, test::SoundServerKind::pipeWire),
                         [](const auto& param) { return std::string(test::soundServerName(param.param)); });
