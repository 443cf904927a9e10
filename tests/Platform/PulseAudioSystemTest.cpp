// The Linux audio backend against a real sound server that each test starts for itself.
#include "PulseServer.h"
#include "TestSupport.h"

#include "Audio/DeviceRecorder.h"
#include "Platform/Linux/PulseAudioSystem.h"
#include "Support/SerialQueue.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace corvane;
using corvane::test::FakeApp;
using corvane::test::PulseServer;
using corvane::test::SoundServerKind;

namespace {

const FakeApp callApp{"com.example.FakeCall", "fakecall", "424242"};
const FakeApp otherApp{"org.example.Music", "music", "515151"};

class PulseAudioSystemTest : public testing::TestWithParam<SoundServerKind> {
protected:
    void SetUp() override {
        auto started = PulseServer::start(GetParam());
        ASSERT_TRUE(started) << started.error().toStdString();
        server = std::move(*started);
        server->exportToEnvironment();
        audio = std::make_unique<PulseAudioSystem>();
    }
    void TearDown() override {
        audio.reset();
        server.reset();
    }

    // The process whose identifiers include the given one, once the server reports it.
    AudioProcessId waitForProcess(const QString& identifier) {
        AudioProcessId found = noAudioObject;
        test::processEventsUntil([&] {
            for (AudioProcessId process : audio->processes().value_or(std::vector<AudioProcessId>{}))
                if (audio->processIdentifiers(process).value_or(QStringList{}).contains(identifier))
                    found = process;
            return found != noAudioObject;
        });
        return found;
    }

    bool waitFor(const std::function<bool()>& condition) { return test::processEventsUntil(condition, 8000); }

    // Records a device (or tap) for the given seconds of audio into a file in the home.
    std::unique_ptr<DeviceRecorder> startRecorder(const QString& label, AudioDeviceId device) {
        auto format = device == tap ? audio->tapFormat(device) : audio->inputFormat(device);
        EXPECT_TRUE(format);
        auto recorder = DeviceRecorder::create(*audio, label, device, format.value_or(AudioStreamFormat{}),
                                               test::home() + "/" + label + ".caf");
        EXPECT_TRUE(recorder);
        if (!recorder)
            return nullptr;
        auto started = (*recorder)->start([] { return true; });
        EXPECT_TRUE(started) << (started ? "" : description(started.error()).toStdString());
        return std::move(*recorder);
    }

    // Waits until the recorder has written at least this much audio.
    bool recordSeconds(DeviceRecorder& recorder, double seconds) {
        return waitFor(
            [&] { return recorder.framesWritten() >= std::int64_t(seconds * DeviceRecorder::outputRate); });
    }

    QStringList ourStreams() {
        auto listed = server->pactl({"list", "source-outputs"});
        EXPECT_TRUE(listed);
        QStringList ours;
        for (const QString& line : listed.value_or(QString()).split('\n'))
            if (line.contains("Corvane"))
                ours << line.trimmed();
        return ours;
    }

    std::unique_ptr<PulseServer> server;
    std::unique_ptr<PulseAudioSystem> audio;
    AudioTapId tap = noAudioObject;
};

TEST_P(PulseAudioSystemTest, SeesACallAppHoldTheMicrophoneAndLetItGo) {
    int listChanges = 0;
    audio->addProcessListListener([&] { ++listChanges; });

    auto mic = server->holdSource(callApp);
    auto speaker = server->playTone(callApp, 440);
    const AudioProcessId process = waitForProcess("com.example.FakeCall");
    ASSERT_NE(process, noAudioObject);
    EXPECT_TRUE(waitFor([&] { return audio->processRunsInput(process).value_or(false); }));
    EXPECT_TRUE(waitFor([&] { return audio->processRunsOutput(process).value_or(false); }));
    EXPECT_GE(listChanges, 1);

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
    EXPECT_EQ(audio->tapFormat(tap).value(), (AudioStreamFormat{48000, 1}));
    auto system = startRecorder("system", tap);
    auto mic = startRecorder("mic", audio->defaultInputDevice().value());
    ASSERT_TRUE(system && mic);
    ASSERT_TRUE(recordSeconds(*system, 2));
    ASSERT_TRUE(recordSeconds(*mic, 2));
    EXPECT_EQ(ourStreams().size() > 0, true);
    mic->stop();
    system->stop();
    EXPECT_EQ(audio->destroyTap(tap), audioNoError);

    EXPECT_EQ(test::dominantFrequency(test::home() + "/system.caf", 0.5), 440);
    EXPECT_EQ(test::dominantFrequency(test::home() + "/mic.caf", 0.5), 660);
    EXPECT_GT(test::summarizeAudioFile(test::home() + "/system.caf").peak, 0.2);
    EXPECT_TRUE(system->sample().error.has_value() == false);
    // Nothing of ours stays on the server.
    EXPECT_TRUE(waitFor([&] { return ourStreams().isEmpty(); })) << ourStreams().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, PulseAudioSystemTest,
                         testing::Values(SoundServerKind::pulseAudio, SoundServerKind::pipeWire),
                         [](const auto& info) { return std::string(test::soundServerName(info.param)); });

} // namespace
