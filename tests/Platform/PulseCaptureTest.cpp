// Detection and the whole capture chain on the Linux audio backend, against a real sound server
// that each test starts for itself.
#include "PulseFixture.h"

#include "Audio/AudioProcessMonitor.h"
#include "Audio/CallDetector.h"
#include "Audio/CaptureController.h"
#include "Store/CallModels.h"
#include "Support/Foundation/MainThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <unistd.h>

using namespace corvane;
using namespace corvane::test;

namespace {

class PulseCaptureTest : public PulseFixture {
protected:
    QString onlyCallFolder() {
        const auto calls = QDir(home() + "/calls").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_EQ(calls.size(), 1) << calls.join(' ').toStdString();
        return calls.isEmpty() ? QString() : home() + "/calls/" + calls.first();
    }
    QJsonObject meta(const QString& folder) {
        return QJsonDocument::fromJson(readFile(folder + "/meta.json")).object();
    }
};

TEST_P(PulseCaptureTest, TheDetectorSeesTheCallAppStartAndEndACall) {
    int changes = 0;
    bool onMainThread = true;
    AudioProcessMonitor monitor(*audio, [&] {
        ++changes;
        onMainThread = onMainThread && MainThread::isCurrent();
    });
    monitor.start();
    const WatchedApp app{"Fake Call", "com.example.Fake", true, true};
    auto capturing = [&] { return monitor.activity({app}).front().isCapturingInput; };
    CallDetector detector(2, 10);
    const Date t0 = dateFromSecondsSince1970(1'770'000'000);
    auto ingest = [&](double at) {
        const auto activity = monitor.activity({app}).front();
        return detector.ingest({{app, activity.isCapturingInput, activity.isPlayingOutput}},
                               addingSeconds(t0, at), [](const WatchedApp&) { return true; });
    };

    EXPECT_TRUE(ingest(0).isEmpty());
    auto playing = server->playTone(callApp, 440);
    auto holding = server->holdSource(callApp);
    // The monitor is told, not only asked.
    ASSERT_TRUE(waitFor([&] { return capturing() && changes >= 1; }));
    EXPECT_TRUE(ingest(1).isEmpty());
    EXPECT_TRUE(ingest(2.5).isEmpty());
    EXPECT_EQ(ingest(3), QList{CallDetector::Event::callStarted(app)});

    // Leaving the call: the app lets go of the microphone and stops playing.
    const int before = changes;
    holding->stop();
    playing->stop();
    ASSERT_TRUE(waitFor([&] {
        const auto activity = monitor.activity({app}).front();
        return !activity.isCapturingInput && !activity.isPlayingOutput && changes > before;
    }));
    EXPECT_TRUE(ingest(4).isEmpty());
    EXPECT_TRUE(ingest(13.5).isEmpty());
    EXPECT_EQ(ingest(14), QList{CallDetector::Event::callEnded(app)});
    EXPECT_TRUE(onMainThread);
}

TEST_P(PulseCaptureTest, ProcessesCommandListsTheCallAppWithItsIdentifiersAndFlags) {
    auto holding = server->holdSource(callApp);
    auto call = server->playTone(callApp, 440);
    ASSERT_NE(waitForProcess("com.example.FakeCall"), noAudioObject);
    ASSERT_TRUE(waitFor([&] {
        const auto process = waitForProcess("com.example.FakeCall");
        return audio->processRunsInput(process).value_or(false) &&
               audio->processRunsOutput(process).value_or(false);
    }));

    QProcess devtool;
    devtool.start(CORVANE_TOOLS_DIR "/corvane-devtool", {"processes"});
    ASSERT_TRUE(devtool.waitForFinished(30000));
    const QString output = devtool.readAllStandardOutput();
    ASSERT_EQ(devtool.exitCode(), 0) << output.toStdString();
    const auto lines = output.split('\n');
    const auto line =
        std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains("pid=424242"); });
    ASSERT_NE(line, lines.end()) << output.toStdString();
    EXPECT_TRUE(line->contains("input=yes output=yes")) << line->toStdString();
    EXPECT_TRUE(line->contains("ids=com.example.FakeCall,fakecall")) << line->toStdString();
    EXPECT_TRUE(output.contains("default input")) << output.toStdString();
}

// The devtool's record, end to end: the call app's own audio in system.caf (not the other app's)
// and what the microphone carried in mic.caf.
TEST_P(PulseCaptureTest, RecordCommandRecordsTheCallAppAndTheMicrophone) {
    auto holding = server->holdSource(callApp);
    auto call = server->playTone(callApp, 440);
    auto music = server->playTone(otherApp, 1000);
    auto voice = server->feedMicrophone(660);
    ASSERT_NE(waitForProcess("com.example.FakeCall"), noAudioObject);

    QProcess devtool;
    devtool.start(CORVANE_TOOLS_DIR "/corvane-devtool",
                  {"record", "--prefix", "com.example.FakeCall", "--name", "Fake Call", "--seconds", "3"});
    ASSERT_TRUE(devtool.waitForFinished(30000));
    const QString output = devtool.readAllStandardOutput() + devtool.readAllStandardError();
    ASSERT_EQ(devtool.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains("error")) << output.toStdString();

    const QString folder = onlyCallFolder();
    EXPECT_EQ(meta(folder)["status"].toString(), "recorded");
    EXPECT_EQ(dominantFrequency(folder + "/system.caf"), 440);
    EXPECT_EQ(dominantFrequency(folder + "/mic.caf"), 660);
    // A null sink's monitor starts slowly, so the fake microphone's track is the shorter one.
    EXPECT_GT(summarizeAudioFile(folder + "/mic.caf").seconds, 1.0);
    EXPECT_TRUE(readFile(home() + "/logs/app.log").contains("audio backend: pulse"));
}

TEST_P(PulseCaptureTest, AServerThatGoesAwayMidCallStillLeavesAFinishedRecording) {
    auto call = server->playTone(callApp, 440);
    auto voice = server->feedMicrophone(660);
    const AudioProcessId process = waitForProcess("com.example.FakeCall");
    ASSERT_NE(process, noAudioObject);

    CaptureEnvironment environment;
    environment.audio = audio.get();
    environment.ownPid = std::int32_t(getpid());
    CaptureController controller(environment);
    std::optional<CaptureController::StartResult> started;
    controller.start({"Fake Call", "com.example.FakeCall", {process}, std::nullopt},
                     [&](CaptureController::StartResult result) { started = std::move(result); });
    ASSERT_TRUE(waitFor([&] { return started.has_value(); }));
    ASSERT_TRUE(*started) << description(started->error()).toStdString();
    // A second of sound on each track.
    auto heard = [&](auto lane) {
        const auto sample = controller.sample();
        if (!sample || !((*sample).*lane) || ((*sample).*lane)->peak < 0.1f)
            return false;
        const AudioLaneSample& track = *((*sample).*lane);
        return track.startedAt && track.lastBufferAt &&
               *track.lastBufferAt - *track.startedAt > 1'200'000'000;
    };
    ASSERT_TRUE(waitFor([&] { return heard(&CaptureSample::system) && heard(&CaptureSample::microphone); }));

    server->kill();
    ASSERT_TRUE(waitFor([&] {
        const auto sample = controller.sample();
        return sample && sample->system->error && sample->microphone->error;
    }));
    EXPECT_EQ(controller.sample()->system->error, "The sound server stopped");
    EXPECT_EQ(controller.sample()->microphone->error, "The sound server stopped");
    std::optional<std::optional<RecordingStop>> stopped;
    controller.stop("stop", [&](std::optional<RecordingStop> stop) { stopped = std::move(stop); });
    ASSERT_TRUE(waitFor([&] { return stopped.has_value(); }));
    ASSERT_TRUE(*stopped && !(*stopped)->finalizationError);

    const QString folder = onlyCallFolder();
    const QJsonObject written = meta(folder);
    EXPECT_EQ(written["status"].toString(), "recorded");
    EXPECT_TRUE(written["tracks"].toObject().contains("system"));
    EXPECT_TRUE(written["tracks"].toObject().contains("mic"));
    EXPECT_EQ(dominantFrequency(folder + "/system.caf"), 440);
    EXPECT_EQ(dominantFrequency(folder + "/mic.caf"), 660);
}

// A manual recording names no app: it records everything but this application's own playback.
TEST_P(PulseCaptureTest, AManualRecordingLeavesOutThisApplicationsOwnSound) {
    const FakeApp ourselves{
        {}, QFileInfo(QCoreApplication::applicationFilePath()).fileName(), QString::number(getpid())};
    // Our own tone is the louder: were it recorded, it would be what the file holds most.
    auto own = server->playTone(ourselves, 440, 30, {}, 0.6);
    auto music = server->playTone(otherApp, 1000, 30, {}, 0.3);
    ASSERT_NE(waitForProcess("org.example.Music"), noAudioObject);
    ASSERT_TRUE(
        waitFor([&] { return audio->processForPid(getpid()).value_or(noAudioObject) != noAudioObject; }));

    CaptureEnvironment environment;
    environment.audio = audio.get();
    environment.ownPid = std::int32_t(getpid());
    CaptureController controller(environment);
    std::optional<CaptureController::StartResult> started;
    controller.start({"Manual", std::nullopt, {}, std::nullopt},
                     [&](CaptureController::StartResult result) { started = std::move(result); });
    ASSERT_TRUE(waitFor([&] { return started.has_value(); }));
    ASSERT_TRUE(*started) << description(started->error()).toStdString();
    ASSERT_TRUE(waitFor([&] {
        const auto sample = controller.sample();
        return sample && sample->system && sample->system->startedAt && sample->system->lastBufferAt &&
               sample->system->peak > 0.1f &&
               *sample->system->lastBufferAt - *sample->system->startedAt > 3e9;
    }));
    std::optional<std::optional<RecordingStop>> stopped;
    controller.stop("stop", [&](std::optional<RecordingStop> stop) { stopped = std::move(stop); });
    ASSERT_TRUE(waitFor([&] { return stopped.has_value(); }));

    EXPECT_EQ(dominantFrequency(onlyCallFolder() + "/system.caf"), 1000);
}

INSTANTIATE_TEST_SUITE_P(Servers, PulseCaptureTest,
                         testing::Values(SoundServerKind::pulseAudio, SoundServerKind::pipeWire),
                         [](const auto& test) { return std::string(soundServerName(test.param)); });

} // namespace
