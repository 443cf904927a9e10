#include "Audio/CallRecorder.h"

#include "Platform/Simulated/SimAudioSystem.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Foundation/SerialQueue.h"
#include "Support/Foundation/Timestamps.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

class CallRecorderTest : public testing::Test {
protected:
    void SetUp() override {
        microphone = audio.addDevice("USB Headset", {48000, 2});
        audio.setDefaultInputDevice(microphone);
        audio.setTapFormat({48000, 1});
        app = audio.addProcess(5000, {"com.tinyspeck.slackmacgap"});
        environment.audio = &audio;
        environment.clock = &clock;
        environment.callsDirectory = calls();
        environment.ownPid = 6000;
    }
    void TearDown() override { qunsetenv("CORVANE_TEST_FAIL_TRACK"); }

    static QString calls() { return test::home() + "/calls"; }
    CallSource slack() const { return {"Slack", QString("com.tinyspeck.slackmacgap"), {app}, std::nullopt}; }

    std::expected<std::shared_ptr<CallRecorder>, CaptureError>
    start(CallSource source, std::shared_ptr<RecordingStartRequest> request = nullptr) {
        if (!request)
            request = std::make_shared<RecordingStartRequest>();
        return capture.sync([&] { return CallRecorder::start(source, request, capture, environment); });
    }
    std::optional<PlatformError> stop(CallRecorder& recorder, const QString& reason) {
        return capture.sync([&] { return recorder.stop(reason); });
    }
    // Both tracks hear 0.1 s of audio, and the first-buffer notices are handled.
    void feed(std::int64_t hostTime) {
        audio.push(microphone, SimBuffer::constant({48000, 2}, 4800, {0.2f, 0.4f}, hostTime));
        audio.play(app, SimBuffer::constant({48000, 1}, 4800, {0.5f}, hostTime));
        audio.drain();
        capture.sync([] {});
    }
    static QStringList folders() { return QDir(calls()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
    static QJsonObject meta(const QString& id) {
        return QJsonDocument::fromJson(test::readFile(calls() + "/" + id + "/meta.json")).object();
    }
    static QString log() {
        Log::waitUntilWritten();
        return QString::fromUtf8(test::readFile(test::home() + "/logs/app.log"));
    }

    ManualClock clock;
    SimAudioSystem audio;
    SerialQueue capture{"dev.tavlo.corvane.capture"};
    AudioDeviceId microphone = 0;
    AudioProcessId app = 0;
    CaptureEnvironment environment;
};

} // namespace

TEST_F(CallRecorderTest, RecordsBothTracksAndFinalizesAtStop) {
    auto started = start(slack());
    ASSERT_TRUE(started) << description(started.error()).toStdString();
    auto& recorder = **started;
    EXPECT_EQ(folders(), QStringList{recorder.callID()});
    EXPECT_EQ(audio.liveTaps(), 1);
    EXPECT_TRUE(QFile::exists(recorder.directory() + "/.recording.lock"));
    EXPECT_EQ(meta(recorder.callID())["status"].toString(), "recording");
    EXPECT_EQ(meta(recorder.callID())["tracks"].toObject()["mic"].toObject()["device"].toString(),
              "USB Headset");
    EXPECT_EQ(recorder.inputDeviceName(), "USB Headset");

    clock.advance(0.4);
    feed(clock.hostTimeNanos());
    const CaptureSample sample = recorder.sample();
    ASSERT_TRUE(sample.microphone && sample.system);
    EXPECT_GT(sample.microphone->level, 0.0f);
    EXPECT_FALSE(sample.microphone->error);
    EXPECT_DOUBLE_EQ(sample.elapsed, 0.4);
    const QString firstBuffer = Timestamps::string(clock.now());
    EXPECT_EQ(meta(recorder.callID())["tracks"].toObject()["system"].toObject()["startedAt"].toString(),
              firstBuffer);

    clock.advance(2.0);
    EXPECT_FALSE(stop(recorder, "call"));
    const QJsonObject final = meta(recorder.callID());
    EXPECT_EQ(final["status"].toString(), "recorded");
    EXPECT_EQ(final["endedBy"].toString(), "call");
    EXPECT_DOUBLE_EQ(final["durationSeconds"].toDouble(), 2.4);
    EXPECT_EQ(final["tracks"].toObject()["mic"].toObject()["startedAt"].toString(), firstBuffer);
    EXPECT_FALSE(QFile::exists(recorder.directory() + "/.recording.lock"));
    EXPECT_TRUE(QFile::exists(recorder.directory() + "/mic.caf"));
    EXPECT_TRUE(QFile::exists(recorder.directory() + "/system.caf"));
    EXPECT_EQ(audio.liveTaps(), 0);
    EXPECT_EQ(audio.installedStreams(), 0);

    const QString lines = log();
    EXPECT_TRUE(lines.contains("INFO recording " + recorder.callID() + ": system=true mic=USB Headset"));
    EXPECT_TRUE(QRegularExpression("INFO stopped " + recorder.callID() +
                                   R"( after 2s, peaks: system=0\.\d+ mic=0\.\d+)")
                    .match(lines)
                    .hasMatch())
        << lines.toStdString();
}

TEST_F(CallRecorderTest, TapsTheCallAppOrEverythingButItself) {
    const auto own = audio.addProcess(environment.ownPid, {"corvane"});
    struct Case {
        std::vector<AudioProcessId> processObjects;
        bool ownProcessKnown;
        AudioTapTarget expected;
    };
    const Case cases[] = {
        {{app}, true, {AudioTapTarget::Kind::mixdown, {app}}},
        {{}, true, {AudioTapTarget::Kind::globalExcluding, {own}}},
        {{}, false, {AudioTapTarget::Kind::globalExcluding, {}}},
    };
    for (const Case& c : cases) {
        environment.ownPid = c.ownProcessKnown ? 6000 : 6001;
        auto started = start({"Manual", std::nullopt, c.processObjects, std::nullopt});
        ASSERT_TRUE(started);
        // The newest tap is the one just made; the simulated system hands out rising ids.
        std::optional<AudioTapTarget> target;
        for (AudioObjectId id = 1; id < 1000; ++id)
            if (auto t = audio.tapTarget(id))
                target = t;
        EXPECT_EQ(target, c.expected);
        EXPECT_FALSE(stop(**started, "stop"));
    }
}

TEST_F(CallRecorderTest, ATrackThatCannotStartLeavesTheOtherRunning) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        RecordedTrack failing;
        QString error;
        QString logLine;
    };
    const Case cases[] = {
        {"no input device", [&] { audio.setDefaultInputDevice(0); }, RecordedTrack::mic,
         "No input device is available.", "ERROR no input device available for the microphone track"},
        {"microphone does not start", [&] { audio.fail(SimAudioCall::startInput, 7, 1); }, RecordedTrack::mic,
         "Starting the mic device failed with Core Audio status 7", "ERROR microphone capture unavailable: "},
        {"QA microphone", [] { qputenv("CORVANE_TEST_FAIL_TRACK", "mic"); }, RecordedTrack::mic,
         "QA: the mic track was asked to fail", "ERROR microphone capture unavailable: "},
        {"no tap", [&] { audio.fail(SimAudioCall::createTap, 9, 1); }, RecordedTrack::system,
         "Creating the process tap failed with Core Audio status 9",
         "ERROR system audio capture unavailable: "},
        {"no tap format", [&] { audio.fail(SimAudioCall::tapFormat, 9, 1); }, RecordedTrack::system,
         "Reading stream format failed with Core Audio status 9", "ERROR system audio capture unavailable: "},
        {"call audio does not start",
         [&] { audio.after(SimAudioCall::createTap, [&] { audio.fail(SimAudioCall::startInput, 5, 1); }); },
         RecordedTrack::system, "Starting the system device failed with Core Audio status 5",
         "ERROR system audio capture unavailable: "},
        {"QA call audio", [] { qputenv("CORVANE_TEST_FAIL_TRACK", "system"); }, RecordedTrack::system,
         "QA: the system track was asked to fail", "ERROR system audio capture unavailable: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio.setDefaultInputDevice(microphone);
        audio.after(SimAudioCall::createTap, {});
        qunsetenv("CORVANE_TEST_FAIL_TRACK");
        c.arrange();

        auto started = start(slack());
        ASSERT_TRUE(started) << description(started.error()).toStdString();
        auto& recorder = **started;
        const bool micFails = c.failing == RecordedTrack::mic;
        const auto sample = recorder.sample();
        const auto& failed = micFails ? sample.microphone : sample.system;
        const auto& running = micFails ? sample.system : sample.microphone;
        ASSERT_TRUE(failed && running);
        EXPECT_EQ(failed->error, c.error);
        EXPECT_EQ(failed->level, 0.0f);
        EXPECT_FALSE(running->error);
        EXPECT_EQ(audio.liveTaps(), micFails ? 1 : 0);
        EXPECT_EQ(audio.installedStreams(), 1);
        EXPECT_FALSE(QFile::exists(recorder.directory() + "/" + fileName(c.failing)));
        EXPECT_EQ(recorder.inputDeviceName().has_value(), !micFails);

        EXPECT_FALSE(stop(recorder, "stop"));
        const auto tracks = meta(recorder.callID())["tracks"].toObject();
        EXPECT_FALSE(tracks.contains(rawValue(c.failing)));
        EXPECT_TRUE(tracks.contains(micFails ? "system" : "mic"));
        const QString lines = log();
        EXPECT_TRUE(lines.contains(c.logLine + (c.logLine.endsWith(": ") ? c.error : QString())))
            << lines.toStdString();
        EXPECT_TRUE(
            lines.contains("system=" + QString(micFails ? "true mic=none" : "false mic=USB Headset")));
        if (micFails) {
            EXPECT_TRUE(QRegularExpression(recorder.callID() + " after 0s, peaks: system=\\S+ mic=-1\\.0\n")
                            .match(lines)
                            .hasMatch());
        }
        EXPECT_EQ(audio.liveTaps(), 0);
        EXPECT_EQ(audio.installedStreams(), 0);
    }
}

TEST_F(CallRecorderTest, FailsAndLeavesNothingWhenNeitherTrackStarts) {
    audio.setDefaultInputDevice(0);
    audio.fail(SimAudioCall::createTap, 9);
    const auto started = start(slack());
    ASSERT_FALSE(started);
    EXPECT_EQ(description(started.error()), "Neither the call audio nor the microphone could be captured");
    EXPECT_TRUE(folders().isEmpty());
    EXPECT_EQ(audio.liveTaps(), 0);
    EXPECT_EQ(audio.installedStreams(), 0);
}

TEST_F(CallRecorderTest, AFailingFirstMetaWriteFailsTheStartAndCleansUp) {
    environment.write = [](const QByteArray&, const QString&) -> std::expected<void, PlatformError> {
        return std::unexpected(PlatformError{"Read-only file system", {}});
    };
    const auto started = start(slack());
    ASSERT_FALSE(started);
    EXPECT_EQ(description(started.error()), "Read-only file system");
    EXPECT_TRUE(folders().isEmpty());
}

TEST_F(CallRecorderTest, AStopDuringTheStartFinalizesWhatRanOrRemovesTheFolder) {
    // Cancelled before anything ran: nothing is left.
    auto early = std::make_shared<RecordingStartRequest>();
    early->cancel("stop");
    auto cancelled = start(slack(), early);
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(isCancellation(cancelled.error()));
    EXPECT_TRUE(folders().isEmpty());

    // Cancelled once the microphone runs: a finished recording with the stop's reason.
    auto request = std::make_shared<RecordingStartRequest>();
    audio.after(SimAudioCall::startInput, [&] {
        request->cancel("sleep");
        request->cancel("stop");
    });
    cancelled = start(slack(), request);
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(isCancellation(cancelled.error()));
    ASSERT_EQ(folders().size(), 1);
    const QJsonObject final = meta(folders()[0]);
    EXPECT_EQ(final["status"].toString(), "recorded");
    EXPECT_EQ(final["endedBy"].toString(), "sleep");
    EXPECT_TRUE(final["tracks"].toObject().contains("mic"));
    EXPECT_FALSE(final["tracks"].toObject().contains("system"));
    EXPECT_FALSE(QFile::exists(calls() + "/" + folders()[0] + "/.recording.lock"));
    EXPECT_EQ(audio.liveTaps(), 0);
    EXPECT_EQ(audio.installedStreams(), 0);
}

TEST_F(CallRecorderTest, ADrawnIdThatNamesAFolderIsDrawnAgain) {
    std::vector<std::uint32_t> draws{1, 1, 2};
    environment.random = [&draws] {
        const std::uint32_t next = draws.front();
        draws.erase(draws.begin());
        return next;
    };
    const QString taken = CallIdentifier::make(clock.now(), "Slack", [] { return 1u; });
    ASSERT_TRUE(test::writeFile(calls() + "/" + taken + "/keep.txt", "someone else's"));

    // Even a start that fails and abandons its folder leaves the other folder alone.
    audio.setDefaultInputDevice(0);
    audio.fail(SimAudioCall::createTap, 9, 1);
    ASSERT_FALSE(start(slack()));
    EXPECT_EQ(folders(), QStringList{taken});

    audio.setDefaultInputDevice(microphone);
    draws = {1, 1, 1, 2};
    auto started = start(slack());
    ASSERT_TRUE(started);
    EXPECT_EQ((*started)->callID(), CallIdentifier::make(clock.now(), "Slack", [] { return 2u; }));
    EXPECT_FALSE(stop(**started, "stop"));

    EXPECT_EQ(QDir(calls() + "/" + taken).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.txt"});
    EXPECT_EQ(test::readFile(calls() + "/" + taken + "/keep.txt"), "someone else's");
}

TEST(CallRecorder, WritesPeaksInTheirShortestForm) {
    const std::pair<float, const char*> cases[] = {
        {0.5f, "0.5"},           {1.0f, "1.0"},    {0.0f, "0.0"},       {-1.0f, "-1.0"},
        {1e-05f, "1e-05"},       {0.3f, "0.3"},    {0.0001f, "0.0001"}, {1.5e-7f, "1.5e-07"},
        {123456.0f, "123456.0"}, {1e16f, "1e+16"}, {2.5f, "2.5"},
    };
    for (const auto& [peak, text] : cases)
        EXPECT_EQ(CallRecorder::peakText(peak), text) << peak;
}

// When the sound server goes away both tracks end at once: the lanes say so, and the duration is
// what the tracks hold, not how long the recording was left open. One track ending is not enough.
TEST_F(CallRecorderTest, TracksThatEndWithTheSoundServerGiveTheDuration) {
    for (const bool both : {true, false}) {
        SCOPED_TRACE(both ? "both tracks end" : "only the microphone ends");
        auto started = start(slack());
        ASSERT_TRUE(started) << description(started.error()).toStdString();
        auto& recorder = **started;
        clock.advance(0.5);
        feed(clock.hostTimeNanos());
        clock.advance(1.0);
        SimBuffer end;
        end.ended = AudioInputEnd::serverStopped;
        audio.push(microphone, end);
        if (both)
            audio.play(app, end);
        audio.drain();
        const CaptureSample sample = recorder.sample();
        EXPECT_EQ(sample.microphone->error, "The sound server stopped");
        EXPECT_EQ(sample.system->error.has_value(), both);

        clock.advance(30.0);
        EXPECT_FALSE(stop(recorder, "stop"));
        EXPECT_DOUBLE_EQ(meta(recorder.callID())["durationSeconds"].toDouble(), both ? 1.5 : 31.5);
    }
}
