// The Linux audio backend against a real sound server that each test starts for itself.
#include "PulseFixture.h"

#include "Platform/AudioSystemFactory.h"
#include "Support/Foundation/SerialQueue.h"

#include <QLocalServer>
#include <QTemporaryDir>

#include <atomic>

using namespace corvane;
using namespace corvane::test;

namespace {

class PulseAudioSystemTest : public PulseFixture {};

TEST_P(PulseAudioSystemTest, SeesACallAppHoldTheMicrophoneAndLetItGo) {
    int listChanges = 0;
    audio->addProcessListListener([&] { ++listChanges; });

    auto mic = server->holdSource(callApp);
    auto speaker = server->playTone(callApp, 440);
    const AudioProcessId process = waitForProcess("com.example.FakeCall");
    ASSERT_NE(process, noAudioObject);
    EXPECT_TRUE(waitFor([&] { return audio->processRunsInput(process).value_or(false); }));
    EXPECT_TRUE(waitFor([&] { return audio->processRunsOutput(process).value_or(false); }));
    EXPECT_TRUE(waitFor([&] { return listChanges >= 1; }));

    const auto identifiers = audio->processIdentifiers(process).value();
    EXPECT_TRUE(identifiers.contains("fakecall")) << identifiers.join(' ').toStdString();
    EXPECT_EQ(audio->processPid(process).value(), 424242);
    EXPECT_EQ(audio->processForPid(424242).value(), process);
    // Holding the default source: the microphone, not a monitor.
    const auto devices = audio->processInputDevices(process).value();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0], audio->defaultInputDevice().value());

    int stateChanges = 0;
    audio->addProcessStateListener(process, [&] { ++stateChanges; });
    mic->stop();
    EXPECT_TRUE(waitFor([&] { return !audio->processRunsInput(process).value_or(true); }));
    EXPECT_TRUE(waitFor([&] { return stateChanges >= 1; }));
    EXPECT_TRUE(audio->processRunsOutput(process).value_or(false));
    EXPECT_TRUE(audio->processInputDevices(process).value().empty());
}

TEST_P(PulseAudioSystemTest, DescribesTheDefaultSource) {
    const AudioDeviceId mic = audio->defaultInputDevice().value();
    ASSERT_NE(mic, noAudioObject);
    EXPECT_FALSE(audio->deviceName(mic).value().isEmpty());
    const auto format = audio->inputFormat(mic).value();
    EXPECT_GT(format.sampleRate, 0);
    EXPECT_GE(format.channels, 1u);
    EXPECT_EQ(audio->sourceNamed("mic").value(), mic);
    EXPECT_EQ(audio->sourceNamed("no-such-source").value(), noAudioObject);

    // A monitor made the default is no microphone.
    ASSERT_TRUE(server->pactl({"set-default-source", "speakers.monitor"}));
    EXPECT_TRUE(waitFor([&] { return audio->defaultInputDevice().value_or(mic) == noAudioObject; }));
    EXPECT_NE(audio->sourceNamed("speakers.monitor").value(), noAudioObject);
}

TEST_P(PulseAudioSystemTest, RecordsTheCallAppAloneAndTheMicrophone) {
    auto holding = server->holdSource(callApp);
    auto call = server->playTone(callApp, 440);
    auto music = server->playTone(otherApp, 1000);
    auto voice = server->feedMicrophone(660);
    const AudioProcessId process = waitForProcess("com.example.FakeCall");
    ASSERT_NE(process, noAudioObject);
    ASSERT_NE(waitForProcess("org.example.Music"), noAudioObject);

    auto created = audio->createTap({AudioTapTarget::Kind::mixdown, {process}});
    ASSERT_TRUE(created) << PulseAudioSystem::statusText(created.error()).toStdString();
    tap = *created;
    EXPECT_EQ(audio->tapFormat(tap).value(), (AudioStreamFormat{16000, 1}));
    auto system = startRecorder("system", tap);
    auto mic = startRecorder("mic", audio->defaultInputDevice().value());
    ASSERT_TRUE(system && mic);
    const auto heard = recordHeard(*system, 1.5);
    const auto spoken = recordHeard(*mic, 1.5);
    ASSERT_TRUE(heard && spoken);
    EXPECT_FALSE(ourStreams().isEmpty());
    EXPECT_EQ(ourClients(), 3);
    mic->stop();
    system->stop();
    EXPECT_EQ(audio->destroyTap(tap), audioNoError);

    EXPECT_EQ(test::dominantFrequency(test::home() + "/system.caf", *heard, 1.5), 440);
    EXPECT_EQ(test::dominantFrequency(test::home() + "/mic.caf", *spoken, 1.5), 660);
    EXPECT_GT(test::summarizeAudioFile(test::home() + "/system.caf", *heard, 1.5).peak, 0.2);
    EXPECT_FALSE(system->sample().error);
    EXPECT_FALSE(mic->sample().error);
    // Nothing of ours stays on the server.
    EXPECT_TRUE(waitFor([&] { return ourStreams().isEmpty() && ourClients() == 1; }))
        << ourStreams().join('\n').toStdString() << " clients: " << ourClients();
}

// With an arrival callback the queue is handed whole fragments, and a stop hands over what was
// joined: every frame that arrived reaches the queue, in no more buffers than arrived.
TEST_P(PulseAudioSystemTest, ArrivingBuffersReachTheQueueJoinedAndAStopHandsOverTheRest) {
    auto voice = server->feedMicrophone(660);
    SerialQueue queue(QStringLiteral("test.joined"));
    std::atomic<std::int64_t> arrived{0};
    std::atomic<std::int64_t> queued{0};
    std::atomic<int> arrivals{0};
    std::atomic<int> handed{0};
    auto input = audio->installInput(
        audio->defaultInputDevice().value(), queue,
        [&](const AudioInputBuffer& buffer) {
            queued += buffer.frames;
            ++handed;
        },
        [&](const AudioInputBuffer& buffer) {
            arrived += buffer.frames;
            ++arrivals;
        });
    ASSERT_TRUE(input);
    ASSERT_EQ(audio->startInput(*input), audioNoError);
    ASSERT_TRUE(waitFor([&] { return arrived >= 3 * 16000; })) << arrived;
    EXPECT_EQ(audio->stopInput(*input), audioNoError);
    queue.sync([] {});
    EXPECT_EQ(queued.load(), arrived.load());
    EXPECT_LE(handed.load(), arrivals.load()) << handed << " buffers for " << arrivals << " arrivals";
    EXPECT_EQ(audio->destroyInput(*input), audioNoError);
}

TEST_P(PulseAudioSystemTest, FollowsTheCallAppsStreamsAsTheyComeAndGo) {
    auto holding = server->holdSource(callApp);
    // Other audio plays all along: a monitor that lost its stream must not drift onto it.
    auto music = server->playTone(otherApp, 1000);
    const AudioProcessId process = waitForProcess("com.example.FakeCall");
    ASSERT_NE(process, noAudioObject);
    tap = audio->createTap({AudioTapTarget::Kind::mixdown, {process}}).value();
    EXPECT_TRUE(audio->tapSinkInputs(tap).empty());
    auto system = startRecorder("system", tap);
    ASSERT_TRUE(system);

    auto first = server->playTone(callApp, 440);
    const auto firstHeard = recordHeard(*system, 1);
    ASSERT_TRUE(firstHeard);
    first->stop();
    ASSERT_TRUE(waitFor([&] { return audio->tapSinkInputs(tap).empty(); }));
    // What was in flight when the stream went (a fragment or two, and the mix's wait) lands first.
    const double gapFrom = seconds(*system) + 1.0;
    ASSERT_TRUE(recordSeconds(*system, gapFrom + 0.5));
    auto second = server->playTone(callApp, 880);
    const auto secondHeard = recordHeard(*system, 1);
    ASSERT_TRUE(secondHeard);
    system->stop();
    audio->destroyTap(tap);

    const QString file = test::home() + "/system.caf";
    EXPECT_EQ(test::dominantFrequency(file, *firstHeard, 1), 440);
    EXPECT_EQ(test::dominantFrequency(file, *secondHeard, 1), 880);
    // Between the two streams the tap heard nothing, and never the other app.
    EXPECT_LT(test::summarizeAudioFile(file, gapFrom, 0.5).peak, 0.01);
    EXPECT_NE(test::dominantFrequency(file), 1000);
}

TEST_P(PulseAudioSystemTest, TapsEverythingButTheExcludedProcesses) {
    auto call = server->playTone(callApp, 440);
    auto music = server->playTone(otherApp, 1000);
    const AudioProcessId callProcess = waitForProcess("com.example.FakeCall");
    const AudioProcessId musicProcess = waitForProcess("org.example.Music");
    ASSERT_NE(callProcess, noAudioObject);
    ASSERT_NE(musicProcess, noAudioObject);

    const struct {
        std::vector<AudioProcessId> excluded;
        double heard;
    } cases[] = {{{callProcess}, 1000}, {{musicProcess}, 440}};
    for (const auto& c : cases) {
        tap = audio->createTap({AudioTapTarget::Kind::globalExcluding, c.excluded}).value();
        auto system = startRecorder("system", tap);
        ASSERT_TRUE(system);
        const auto heard = recordHeard(*system, 1);
        ASSERT_TRUE(heard);
        system->stop();
        audio->destroyTap(tap);
        EXPECT_EQ(test::dominantFrequency(test::home() + "/system.caf", *heard, 1), c.heard);
    }

    // Excluding nothing hears everything, on whatever sink it plays, even a beep that starts after
    // the tap and is over in a moment, as the audio check's tone is.
    music->stop();
    call->stop();
    tap = audio->createTap({AudioTapTarget::Kind::globalExcluding, {}}).value();
    auto system = startRecorder("system", tap);
    ASSERT_TRUE(system && recordSeconds(*system, 0.5));
    EXPECT_LT(system->sample().peak, 0.01f);
    auto beep = server->playTone(otherApp, 1000, 0.3, "micsink");
    ASSERT_TRUE(waitFor([&] { return system->sample().peak > 0.1f; }));
    ASSERT_TRUE(recordSeconds(*system, seconds(*system) + 0.5));
    system->stop();
    const QString file = test::home() + "/system.caf";
    EXPECT_EQ(test::dominantFrequency(file), 1000);
    // The whole beep, not a moment of it.
    EXPECT_GT(test::loudSeconds(file, 0.1), 0.2);
}

TEST_P(PulseAudioSystemTest, AServerThatGoesAwayEndsBothTracksWithAnError) {
    auto call = server->playTone(callApp, 440);
    auto voice = server->feedMicrophone(660);
    const AudioProcessId process = waitForProcess("com.example.FakeCall");
    ASSERT_NE(process, noAudioObject);
    tap = audio->createTap({AudioTapTarget::Kind::mixdown, {process}}).value();
    auto system = startRecorder("system", tap);
    auto mic = startRecorder("mic", audio->defaultInputDevice().value());
    ASSERT_TRUE(system && mic);
    const auto heard = recordHeard(*system, 0.5);
    ASSERT_TRUE(heard && recordSeconds(*mic, *heard + 0.5));

    server->kill();
    EXPECT_TRUE(waitFor([&] { return system->sample().error && mic->sample().error; }));
    mic->stop();
    system->stop();
    audio->destroyTap(tap);
    // What was written stays.
    EXPECT_EQ(test::dominantFrequency(test::home() + "/system.caf", *heard, 0.5), 440);
    EXPECT_EQ(test::dominantFrequency(test::home() + "/mic.caf", *heard, 0.5), 660);
    // And the system notices that the server is gone.
    EXPECT_TRUE(waitFor([&] { return !audio->processes().has_value(); }));
}

TEST_P(PulseAudioSystemTest, FindsTheServerAgainWhenItComesBack) {
    int listChanges = 0;
    audio->addProcessListListener([&] { ++listChanges; });
    server->kill();
    ASSERT_TRUE(waitFor([&] { return !audio->processes().has_value() && listChanges >= 1; }));

    ASSERT_TRUE(server->restart());
    auto call = server->playTone(callApp, 440);
    const int before = listChanges;
    EXPECT_NE(waitForProcess("com.example.FakeCall"), noAudioObject);
    EXPECT_TRUE(waitFor([&] { return listChanges > before; }));
    EXPECT_NE(audio->defaultInputDevice().value_or(noAudioObject), noAudioObject);
}

INSTANTIATE_TEST_SUITE_P(Servers, PulseAudioSystemTest,
                         testing::Values(SoundServerKind::pulseAudio, SoundServerKind::pipeWire),
                         [](const auto& param) { return std::string(test::soundServerName(param.param)); });

} // namespace

TEST(PulseAudioSystemWithoutServer, FailsFastWithAClearError) {
    QTemporaryDir nowhere;
    qputenv("PULSE_SERVER", ("unix:" + nowhere.path() + "/native").toLocal8Bit());
    PulseAudioSystem audio;
    const auto processes = audio.processes();
    ASSERT_FALSE(processes);
    EXPECT_EQ(PulseAudioSystem::statusText(processes.error()), "No sound server is running");
    EXPECT_FALSE(audio.defaultInputDevice());
    const auto tap = audio.createTap({AudioTapTarget::Kind::globalExcluding, {}});
    ASSERT_FALSE(tap);
    EXPECT_EQ(PulseAudioSystem::statusText(tap.error()), "No sound server is running");
}

TEST(PulseAudioSystemWithoutServer, AServerThatNeverAnswersIsAnErrorNotAHang) {
    QTemporaryDir dir;
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(dir.path() + "/native"));
    qputenv("PULSE_SERVER", ("unix:" + dir.path() + "/native").toLocal8Bit());
    PulseAudioSystem audio;
    const auto processes = audio.processes();
    ASSERT_FALSE(processes);
    EXPECT_EQ(PulseAudioSystem::statusText(processes.error()), "The sound server does not answer");
    const auto tap = audio.createTap({AudioTapTarget::Kind::globalExcluding, {}});
    ASSERT_FALSE(tap);
    EXPECT_EQ(PulseAudioSystem::statusText(tap.error()), "The sound server does not answer");
}

TEST(PulseAudioSystemWithoutServer, ErrorsOfTheCaptureChainSayWhy) {
    QTemporaryDir nowhere;
    qputenv("PULSE_SERVER", ("unix:" + nowhere.path() + "/native").toLocal8Bit());
    auto audio = AudioSystemFactory::make(AudioSystemFactory::choose({}));
    const auto tap = audio->createTap({AudioTapTarget::Kind::globalExcluding, {}});
    ASSERT_FALSE(tap);
    EXPECT_EQ((AudioSystemError{"Creating the process tap", tap.error()}.description()),
              "Creating the process tap failed: No sound server is running");
}
