// The call detail's player over the hand-stepped engine: buffers, position ticks, seeking, the
// idle release, rates and channels.
#include "UI/ViewModels/Detail/AudioPlayerModel.h"
#include "Platform/Simulated/SimAudioEngine.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/ManualClock.h"
#include "TestSupport.h"

#include <QDir>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace corvane;
using Channel = AudioPlayerModel::Channel;

namespace {

const QUrl callAudio = QUrl::fromLocalFile(QStringLiteral("/calls/a/audio.ogg"));
const QUrl otherAudio = QUrl::fromLocalFile(QStringLiteral("/calls/b/audio.ogg"));
constexpr double rate = 1000; // frames a second of the fake files

struct PlayerTest : ::testing::Test {
    PlayerTest() {
        AudioPlayerModel::resetSessionChannel();
        engine.addFile(callAudio.toLocalFile(), 10);
        engine.addFile(otherAudio.toLocalFile(), 3, 1);
    }
    ~PlayerTest() override { AudioPlayerModel::resetSessionChannel(); }

    std::unique_ptr<AudioPlayerModel> makePlayer() {
        return std::make_unique<AudioPlayerModel>(engine, prefs, clock);
    }

    // Audio and the clock move together in 0.1 s steps, as a device and the timer would.
    void run(double seconds) {
        for (int i = 0; i < int(std::lround(seconds * 10)); ++i) {
            engine.render(std::int64_t(rate / 10));
            clock.advance(0.1);
        }
    }

    SimAudioEngine engine;
    AppPreferences prefs{PreferenceStore::memory()};
    ManualClock clock;
    AudioPlayerModel player{engine, prefs, clock};
};

} // namespace

TEST_F(PlayerTest, PlaysInFourSecondBuffersTwoAheadAndStopsAtTheEnd) {
    player.load(callAudio);
    ASSERT_TRUE(player.hasFile());
    EXPECT_DOUBLE_EQ(player.duration(), 10);
    EXPECT_EQ(player.channelCount(), 2u);
    EXPECT_FALSE(engine.isStarted()) << "loading leaves the device alone";

    QList<double> ticks;
    QObject::connect(&player.position(), &PlaybackPosition::secondsChanged,
                     [&](double s) { ticks.append(s); });
    int changes = 0;
    QObject::connect(&player, &AudioPlayerModel::changed, [&] { ++changes; });

    player.togglePlayback();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(engine.buffersQueued(), 2);
    EXPECT_EQ(engine.framesQueued(), 8000);

    run(0.3);
    EXPECT_NEAR(player.position().seconds(), 0.3, 1e-9);
    EXPECT_EQ(ticks.size(), 3) << "the position moves on its own object, once a tick";
    EXPECT_EQ(changes, 1) << "only the start of playback touched the player";

    run(4.0); // the first buffer was used up and replaced by the next 4 s
    EXPECT_EQ(engine.buffersScheduled(), 3);
    EXPECT_EQ(engine.framesQueued(), 10000 - 4300);

    run(6.0);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.position().seconds(), 10);
    EXPECT_TRUE(engine.isStarted());
    clock.advance(2.0);
    EXPECT_FALSE(engine.isStarted()) << "the device is given back 2 s after the end";

    player.togglePlayback();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.position().seconds(), 0) << "play at the end starts over";
    run(0.5);
    EXPECT_NEAR(player.position().seconds(), 0.5, 1e-9);
}

TEST_F(PlayerTest, SeekingClampsKeepsPlayingAndPausesAtTheEnd) {
    player.load(callAudio);
    player.seek(-3, false);
    EXPECT_DOUBLE_EQ(player.position().seconds(), 0);
    player.seek(std::nan(""), false);
    EXPECT_DOUBLE_EQ(player.position().seconds(), 0);
    player.seek(2.5, false);
    EXPECT_DOUBLE_EQ(player.position().seconds(), 2.5);
    EXPECT_FALSE(player.isPlaying()) << "a paused seek only moves the position";

    player.togglePlayback();
    run(0.5);
    EXPECT_NEAR(player.position().seconds(), 3.0, 1e-9);
    player.seek(7, false);
    EXPECT_TRUE(player.isPlaying()) << "a seek while playing keeps playing";
    run(0.2);
    EXPECT_NEAR(player.position().seconds(), 7.2, 1e-9);

    player.seek(99, false);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.position().seconds(), 10);
    EXPECT_EQ(engine.buffersQueued(), 0);
    clock.advance(1.9);
    EXPECT_TRUE(engine.isStarted());
    clock.advance(0.2);
    EXPECT_FALSE(engine.isStarted()) << "the idle release was pending after the seek to the end";

    player.seek(4, true);
    EXPECT_TRUE(player.isPlaying()) << "a click that asks to play starts playback";
}

TEST_F(PlayerTest, LateCompletionsOfAnEarlierSchedulingDoNothing) {
    player.load(callAudio);
    player.togglePlayback();
    run(1.0);
    const int scheduled = engine.buffersScheduled();
    player.seek(5, false);
    EXPECT_EQ(engine.buffersScheduled(), scheduled + 2);
    EXPECT_EQ(engine.completeDropped(), 2) << "both earlier buffers complete late";
    EXPECT_EQ(engine.buffersScheduled(), scheduled + 2) << "nothing enqueued for them";
    EXPECT_TRUE(player.isPlaying()) << "nor did they end playback";
    EXPECT_EQ(engine.buffersQueued(), 2);
}

TEST_F(PlayerTest, ResumingWithinTwoSecondsUsesTheQueuedBuffersLaterRestarts) {
    player.load(callAudio);
    player.togglePlayback();
    run(1.0);
    player.togglePlayback();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_NEAR(player.position().seconds(), 1.0, 1e-9);

    clock.advance(1.5);
    const int scheduled = engine.buffersScheduled();
    player.togglePlayback();
    EXPECT_EQ(engine.buffersScheduled(), scheduled) << "resumed from the queue";
    EXPECT_EQ(engine.starts(), 1);
    run(0.5);
    EXPECT_NEAR(player.position().seconds(), 1.5, 1e-9);

    player.pause();
    clock.advance(2.0);
    EXPECT_FALSE(engine.isStarted());
    player.togglePlayback();
    EXPECT_EQ(engine.starts(), 2) << "the device is taken again";
    EXPECT_EQ(engine.buffersScheduled(), scheduled + 2) << "and the queue built from the position";
    run(0.3);
    EXPECT_NEAR(player.position().seconds(), 1.8, 1e-9);
}

TEST_F(PlayerTest, RoutesEveryChannelChoice) {
    const struct {
        Channel channel;
        float mic, call;
        float left, right;
    } cases[] = {
        {Channel::both, 0.75F, 0.5F, 1.0F, 1.0F},       {Channel::both, -0.25F, 0.25F, 0, 0},
        {Channel::both, -0.75F, -0.5F, -1.0F, -1.0F},   {Channel::both, 0.1F, 0.2F, 0.3F, 0.3F},
        {Channel::microphone, 0.3F, -0.6F, 0.3F, 0.3F}, {Channel::call, 0.3F, -0.6F, -0.6F, -0.6F},
    };
    for (const auto& c : cases) {
        std::vector<float> frames{c.mic, c.call, c.mic, c.call};
        AudioPlayerModel::route(frames.data(), 2, 2, c.channel);
        EXPECT_FLOAT_EQ(frames[0], c.left) << int(c.channel) << " " << c.mic << " " << c.call;
        EXPECT_FLOAT_EQ(frames[1], c.right);
        EXPECT_FLOAT_EQ(frames[3], c.right) << "every frame";
    }
    std::vector<float> mono{0.75F, 0.5F};
    AudioPlayerModel::route(mono.data(), 2, 1, Channel::call);
    EXPECT_EQ(mono, (std::vector<float>{0.75F, 0.5F}));
    std::vector<float> three{0.1F, 0.2F, 0.9F};
    AudioPlayerModel::route(three.data(), 1, 3, Channel::microphone);
    EXPECT_EQ(three, (std::vector<float>{0.1F, 0.1F, 0.9F})) << "beyond the second is untouched";
}

TEST_F(PlayerTest, AChannelChangeReschedulesAtThePositionAndCarriesToTheNextPlayer) {
    player.load(callAudio);
    player.togglePlayback();
    run(1.0);
    int changes = 0;
    QObject::connect(&player, &AudioPlayerModel::changed, [&] { ++changes; });
    const int scheduled = engine.buffersScheduled();

    player.setChannel(Channel::call);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(engine.buffersScheduled(), scheduled + 2);
    const auto buffer = engine.lastBuffer();
    ASSERT_GE(buffer.size(), 2u);
    EXPECT_FLOAT_EQ(buffer[0], buffer[1]) << "the call on both sides";
    run(0.2);
    EXPECT_NEAR(player.position().seconds(), 1.2, 1e-9);
    EXPECT_GE(changes, 1);

    const int before = engine.buffersScheduled();
    changes = 0;
    player.setChannel(Channel::call);
    EXPECT_EQ(engine.buffersScheduled(), before) << "the same channel again does nothing";
    EXPECT_EQ(changes, 0);

    EXPECT_EQ(AudioPlayerModel::sessionChannel(), Channel::call);
    auto next = makePlayer();
    EXPECT_EQ(next->channel(), Channel::call) << "the next player starts with the last choice";
    next->load(otherAudio);
    EXPECT_EQ(next->channelCount(), 1u);
    EXPECT_EQ(next->channel(), Channel::both) << "a one-channel file hears both";
    EXPECT_EQ(AudioPlayerModel::sessionChannel(), Channel::both);
}

TEST_F(PlayerTest, RateReadsOnlyTheAllowedValuesAndStoresWhatIsSet) {
    const struct {
        double stored;
        float expected;
    } cases[] = {{1.75, 1.0F}, {1.25, 1.25F}, {2.0, 2.0F}, {0, 1.0F}, {1.50000001, 1.5F}};
    for (const auto& c : cases) {
        prefs.setPlaybackRate(c.stored);
        EXPECT_FLOAT_EQ(makePlayer()->rate(), c.expected) << c.stored;
    }
    prefs.setPlaybackRate(1.75);
    auto fresh = makePlayer();
    fresh->load(callAudio);
    fresh->togglePlayback();
    EXPECT_FLOAT_EQ(engine.rate(), 1.0F);
    fresh->setRate(1.5F);
    EXPECT_DOUBLE_EQ(prefs.playbackRate(), 1.5);
    EXPECT_FLOAT_EQ(engine.rate(), 1.5F) << "applied at once";
    EXPECT_FLOAT_EQ(fresh->rate(), 1.5F);

    for (float bad :
         {0.0F, -1.0F, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        fresh->setRate(bad);
        EXPECT_FLOAT_EQ(fresh->rate(), 1.5F) << bad;
        EXPECT_FLOAT_EQ(engine.rate(), 1.5F);
    }
    fresh->setRate(9);
    EXPECT_FLOAT_EQ(engine.rate(), 4.0F) << "the output never sees more than 4";
}

TEST_F(PlayerTest, ANewRatePlaysOnFromWhereItIsHeard) {
    // The output holds a moment of audio at the old rate: playing on from the position drops it.
    player.load(callAudio);
    player.togglePlayback();
    run(1.5);
    const int scheduled = engine.buffersScheduled();
    player.setRate(2);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NEAR(player.position().seconds(), 1.5, 1e-9);
    EXPECT_EQ(engine.buffersScheduled(), scheduled + 2) << "scheduled afresh from the position";
    EXPECT_EQ(engine.framesQueued(), 8000);
    run(0.5);
    EXPECT_GT(player.position().seconds(), 1.5);

    player.pause();
    const int paused = engine.buffersScheduled();
    player.setRate(1);
    EXPECT_EQ(engine.buffersScheduled(), paused) << "paused: nothing is scheduled yet";
    EXPECT_FALSE(player.isPlaying());
    const double at = player.position().seconds();
    player.togglePlayback();
    EXPECT_EQ(engine.buffersScheduled(), paused + 2)
        << "the resume plays on from the position at the new rate";
    EXPECT_NEAR(player.position().seconds(), at, 1e-9);
}

TEST_F(PlayerTest, LoadingKeepsTheSameFileUnloadsNoneAndRetriesAfterAFailure) {
    player.load(callAudio);
    player.togglePlayback();
    run(1.0);
    player.load(callAudio);
    EXPECT_TRUE(player.isPlaying()) << "the same file again changes nothing";
    EXPECT_NEAR(player.position().seconds(), 1.0, 1e-9);

    player.load(std::nullopt);
    EXPECT_FALSE(player.hasFile());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(engine.isStarted());
    EXPECT_DOUBLE_EQ(player.position().seconds(), 0);
    EXPECT_DOUBLE_EQ(player.duration(), 0);

    engine.failOpening(QStringLiteral("No such file"));
    player.load(callAudio);
    EXPECT_FALSE(player.hasFile());
    EXPECT_FALSE(player.loadedUrl());
    EXPECT_EQ(player.error(), QStringLiteral("Audio could not be opened: No such file"));
    engine.failOpening(std::nullopt);
    player.load(callAudio);
    EXPECT_TRUE(player.hasFile()) << "the same URL is tried again";
    EXPECT_FALSE(player.error());
    player.load(QUrl::fromLocalFile(QStringLiteral("/nowhere/audio.ogg")));
    EXPECT_FALSE(player.hasFile());
    ASSERT_TRUE(player.error());
    EXPECT_TRUE(player.error()->startsWith(QStringLiteral("Audio could not be opened: ")));
}

TEST_F(PlayerTest, FailuresToPlayOrReadAreShownAndStopNothingElse) {
    player.load(callAudio);
    engine.failStarting(QStringLiteral("No output device"));
    player.togglePlayback();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.hasFile());
    EXPECT_EQ(player.error(), QStringLiteral("Audio could not play: No output device"));

    engine.failStarting(std::nullopt);
    player.togglePlayback();
    EXPECT_TRUE(player.isPlaying());
    engine.failReading(QStringLiteral("Damaged page"));
    run(4.0);
    EXPECT_EQ(player.error(), QStringLiteral("Audio could not be read: Damaged page"));
    EXPECT_EQ(engine.buffersQueued(), 1) << "the buffer already queued still plays";
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(PlayerTest, AConfigurationChangeContinuesAtThePosition) {
    player.load(callAudio);
    player.recoverFromConfigurationChange(); // never started: nothing
    EXPECT_EQ(engine.starts(), 0);
    player.togglePlayback();
    run(2.0);
    engine.changeConfiguration();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(engine.starts(), 2);
    EXPECT_NEAR(player.position().seconds(), 2.0, 1e-9);
    run(0.5);
    EXPECT_NEAR(player.position().seconds(), 2.5, 1e-9);

    player.pause();
    engine.changeConfiguration();
    EXPECT_FALSE(player.isPlaying()) << "a paused player stays paused";
    EXPECT_NEAR(player.position().seconds(), 2.5, 1e-9);
    player.togglePlayback();
    EXPECT_EQ(engine.starts(), 3);
}

TEST_F(PlayerTest, ChannelTitlesNameTheSource) {
    EXPECT_EQ(AudioPlayerModel::title(Channel::both, QStringLiteral("Slack")), QStringLiteral("Both"));
    EXPECT_EQ(AudioPlayerModel::title(Channel::microphone, QStringLiteral("Slack")),
              QStringLiteral("Only You"));
    EXPECT_EQ(AudioPlayerModel::title(Channel::call, QStringLiteral("Slack")), QStringLiteral("Only Slack"));
}

TEST_F(PlayerTest, ACallsRawTracksPlayAsTwoChannelsAndTheSameSourceAgainKeepsThePosition) {
    const QString folder = test::home() + "/tracks";
    QDir().mkpath(folder);
    for (const char* name : {"mic.caf", "system.caf"}) {
        ASSERT_TRUE(test::writeFile(folder + "/" + name, "x"));
        engine.addFile(folder + "/" + name, 4, 1);
    }
    const auto source = CallAudioSource::locate(folder, QJsonObject{});
    player.load(source);
    ASSERT_TRUE(player.hasFile());
    EXPECT_EQ(player.channelCount(), 2u);
    EXPECT_DOUBLE_EQ(player.duration(), 4);

    player.seek(2, false);
    player.load(source);
    EXPECT_DOUBLE_EQ(player.position().seconds(), 2);
    player.load(std::nullopt);
    EXPECT_FALSE(player.hasFile());
}

TEST_F(PlayerTest, ADamagedTrackIsSilenceBesideTheReadableOneAndBothDamagedRefuseTheCall) {
    const QString folder = test::home() + "/damaged";
    QDir().mkpath(folder);
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) % 251);
    ASSERT_TRUE(test::writeFile(folder + "/mic.caf", noise));
    ASSERT_TRUE(test::writeFile(folder + "/system.caf", "x"));
    engine.addFile(folder + "/system.caf", 4, 1);

    player.load(CallAudioSource::locate(folder, QJsonObject{}));
    ASSERT_TRUE(player.hasFile()) << player.error().value_or("").toStdString();
    EXPECT_EQ(player.channelCount(), 2u) << "the call keeps its side: channel 1";
    EXPECT_DOUBLE_EQ(player.duration(), 4);
    ASSERT_TRUE(player.error());
    EXPECT_TRUE(player.error()->startsWith("Audio could not be opened: your microphone (mic.caf): "))
        << player.error()->toStdString();
    player.togglePlayback();
    EXPECT_TRUE(player.isPlaying());
    run(1);
    EXPECT_GT(player.position().seconds(), 0.5);

    // Both sides damaged: the open failure, nothing to play.
    ASSERT_TRUE(test::writeFile(folder + "/system.caf", noise));
    SimAudioEngine real; // no stand-in files: every track goes through the file reader
    AudioPlayerModel both(real, prefs, clock);
    both.load(CallAudioSource::locate(folder, QJsonObject{}));
    EXPECT_FALSE(both.hasFile());
    EXPECT_EQ(both.error(), "Audio could not be opened: the file is damaged or is not audio");
}
