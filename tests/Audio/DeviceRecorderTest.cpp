#include "Audio/DeviceRecorder.h"
#include "Audio/AudibleFloor.h"
#include "Platform/Simulated/SimAudioSystem.h"
#include "Platform/SystemLog.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/ManualClock.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <csignal>
#include <mutex>
#include <numbers>

#include <sys/resource.h>

using namespace corvane;

namespace {

constexpr std::int64_t second = 1'000'000'000;
constexpr std::int64_t t0 = 5 * second;

struct Track {
    SF_INFO info{};
    std::vector<std::int16_t> samples;
    bool readable = false;
};

Track readTrack(const QString& path) {
    Track track;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &track.info);
    if (!file)
        return track;
    track.readable = true;
    track.samples.resize(std::size_t(track.info.frames) * std::max(1, track.info.channels));
    track.samples.resize(
        std::size_t(sf_read_short(file, track.samples.data(), sf_count_t(track.samples.size()))));
    sf_close(file);
    return track;
}

// Collects the ERROR entries that reach the system log, from whatever thread writes them.
class ErrorLog {
public:
    ErrorLog() {
        SystemLog::setSink([this](const QString& level, const QString& message) {
            std::lock_guard lock(mutex_);
            if (level == QLatin1String("ERROR"))
                lines_ << message;
        });
    }
    ~ErrorLog() {
        Log::waitUntilWritten();
        SystemLog::setSink({});
    }
    QStringList lines() {
        Log::waitUntilWritten();
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    QStringList lines_;
};

class DeviceRecorderTest : public testing::Test {
protected:
    std::unique_ptr<DeviceRecorder> make(AudioStreamFormat format, const QString& name = "mic.caf") {
        device = sim.addDevice("USB Headset", format);
        auto recorder = DeviceRecorder::create(sim, "mic", device, format, path(name), clock);
        EXPECT_TRUE(recorder.has_value());
        return recorder ? std::move(*recorder) : nullptr;
    }
    std::unique_ptr<DeviceRecorder> started(AudioStreamFormat format, const QString& name = "mic.caf") {
        auto recorder = make(format, name);
        EXPECT_TRUE(recorder->start([] { return true; }).has_value());
        return recorder;
    }
    QString path(const QString& name) const { return test::home() + "/" + name; }
    // Stopping writes every buffer the device handed over before it.
    void finish(DeviceRecorder& recorder) { recorder.stop(); }

    SimAudioSystem sim;
    ManualClock clock;
    AudioDeviceId device = 0;
};

using DeviceRecorderConversion = DeviceRecorderTest;
using DeviceRecorderGaps = DeviceRecorderTest;
using DeviceRecorderFloor = DeviceRecorderTest;
using DeviceRecorderErrors = DeviceRecorderTest;
using DeviceRecorderLifecycle = DeviceRecorderTest;

SimBuffer buffer(AudioStreamFormat format, std::uint32_t frames, std::vector<float> values, std::int64_t at) {
    return SimBuffer::constant(format, frames, std::move(values), at);
}

// --- conversion ---------------------------------------------------------------------------------

struct ConversionCase {
    const char* name;
    AudioStreamFormat format;
    std::vector<float> channelValues;
    float mean;
};

class DeviceRecorderFormats : public DeviceRecorderTest,
                              public testing::WithParamInterface<ConversionCase> {};

TEST_P(DeviceRecorderFormats, TenMillisecondBuffersBecomeTheirChannelMeanAt16kHz) {
    const auto& c = GetParam();
    auto recorder = started(c.format);
    const auto frames = std::uint32_t(c.format.sampleRate / 100);
    for (int i = 0; i < 100; ++i)
        sim.push(device, buffer(c.format, frames, c.channelValues, t0 + i * second / 100));
    finish(*recorder);

    const Track track = readTrack(path("mic.caf"));
    ASSERT_TRUE(track.readable);
    EXPECT_EQ(track.info.samplerate, 16000);
    EXPECT_EQ(track.info.channels, 1);
    EXPECT_EQ(track.info.format, SF_FORMAT_CAF | SF_FORMAT_PCM_16);
    // Every buffer's 160 frames, the resampler's last ones included.
    EXPECT_EQ(track.samples.size(), 100u * 160u);
    // Away from the edges, where the filter settles, the level is the channels' mean.
    const float expected = c.mean * 32767.0f;
    for (std::size_t i = 1600; i < track.samples.size() - 1600; ++i)
        ASSERT_NEAR(track.samples[i], expected, 2.0f) << "frame " << i;
    EXPECT_EQ(recorder->framesWritten(), 16000);
}

INSTANTIATE_TEST_SUITE_P(Conversion, DeviceRecorderFormats,
                         testing::Values(ConversionCase{"stereo48k", {48000, 2}, {0.5f, -0.1f}, 0.2f},
                                         ConversionCase{
                                             "threeChannels44k", {44100, 3}, {0.3f, 0.3f, 0.0f}, 0.2f},
                                         ConversionCase{"mono8k", {8000, 1}, {-0.25f}, -0.25f},
                                         ConversionCase{"mono16k", {16000, 1}, {0.125f}, 0.125f}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(DeviceRecorderConversion, Mono16kHzPassesThroughUnchanged) {
    const AudioStreamFormat format{16000, 1};
    auto recorder = started(format);
    SimBuffer ramp = buffer(format, 2000, {0}, t0);
    for (std::size_t i = 0; i < ramp.samples.size(); ++i)
        ramp.samples[i] = float(int(i) - 1000) / 32767.0f;
    sim.push(device, ramp);
    finish(*recorder);

    const Track track = readTrack(path("mic.caf"));
    ASSERT_EQ(track.samples.size(), 2000u);
    for (std::size_t i = 0; i < track.samples.size(); ++i)
        ASSERT_NEAR(track.samples[i], int(i) - 1000, 1) << i; // 16-bit rounding
}

TEST_F(DeviceRecorderConversion, ResamplingAcrossBuffersMatchesOneShotConversion) {
    const AudioStreamFormat format{48000, 2};
    SimBuffer whole = buffer(format, 48000, {0}, t0);
    for (std::uint32_t i = 0; i < whole.frames; ++i) {
        const double t = i / format.sampleRate;
        whole.samples[2 * i] = float(0.6 * std::sin(2 * std::numbers::pi * 997.0 * t));
        whole.samples[2 * i + 1] = float(0.3 * std::sin(2 * std::numbers::pi * 3001.0 * t));
    }
    auto oneShot = started(format, "whole.caf");
    const AudioDeviceId wholeDevice = device;
    auto chunked = started(format, "chunked.caf");
    sim.push(wholeDevice, whole);
    // Uneven buffer sizes, so edges fall everywhere in the filter's phase.
    const std::uint32_t sizes[] = {480, 37, 1000, 4800, 1, 2049};
    std::uint32_t at = 0;
    for (int i = 0; at < whole.frames; ++i) {
        const std::uint32_t frames = std::min(sizes[i % std::size(sizes)], whole.frames - at);
        SimBuffer piece = buffer(format, frames, {0}, t0 + std::int64_t(at) * second / 48000);
        std::copy_n(whole.samples.begin() + 2 * at, 2 * frames, piece.samples.begin());
        sim.push(device, piece);
        at += frames;
    }
    finish(*oneShot);
    finish(*chunked);

    const Track a = readTrack(path("whole.caf"));
    const Track b = readTrack(path("chunked.caf"));
    ASSERT_EQ(a.samples.size(), 16000u);
    ASSERT_EQ(b.samples.size(), a.samples.size());
    for (std::size_t i = 0; i < a.samples.size(); ++i)
        ASSERT_NEAR(a.samples[i], b.samples[i], 1) << "frame " << i;
}

TEST_F(DeviceRecorderConversion, SamplesThatAreNotNumbersAreSilenceAndOutOfRangeOnesSaturate) {
    const AudioStreamFormat format{16000, 1};
    auto recorder = started(format);
    SimBuffer odd = buffer(format, 4, {0}, t0);
    odd.samples = {std::nanf(""), 0.5f, INFINITY, 3.0f};
    sim.push(device, odd);
    recorder->drain();
    EXPECT_FLOAT_EQ(recorder->sample().level, 3.0f);
    finish(*recorder);

    const Track track = readTrack(path("mic.caf"));
    EXPECT_EQ(track.samples, (std::vector<std::int16_t>{0, 16384, 0, 32767}));
}

// --- gaps ------------------------------------------------------------------------------------------

TEST_F(DeviceRecorderGaps, BuffersThatFallBehindTheClockGetOneSilenceBlockOnceTheLagPassesAQuarterSecond) {
    const AudioStreamFormat format{16000, 1};
    auto recorder = started(format);
    // 0.1 s of audio every 0.2 s: the file falls behind by 0.1 s per buffer.
    for (int i = 0; i < 4; ++i)
        sim.push(device, buffer(format, 1600, {0.5f}, t0 + i * second / 5));
    finish(*recorder);

    const Track track = readTrack(path("mic.caf"));
    // Lags of 0.1 and 0.2 s are left alone; before the fourth buffer the lag is 0.3 s, filled at once.
    ASSERT_EQ(track.samples.size(), 3u * 1600u + 4800u + 1600u);
    const auto isAudio = [&](std::size_t i) { return track.samples[i] == 16384; };
    EXPECT_TRUE(isAudio(0) && isAudio(4799));
    EXPECT_EQ(track.samples[4800], 0);
    EXPECT_EQ(track.samples[9599], 0);
    EXPECT_TRUE(isAudio(9600) && isAudio(11199));
}

struct GapCase {
    const char* name;
    std::int64_t lagNanos;
    std::int64_t silenceFrames;
};

class DeviceRecorderGapBounds : public DeviceRecorderTest, public testing::WithParamInterface<GapCase> {};

TEST_P(DeviceRecorderGapBounds, OnlyLagsStrictlyBetweenAQuarterSecondAndTenMinutesAreFilled) {
    const AudioStreamFormat format{16000, 1};
    auto recorder = started(format);
    sim.push(device, buffer(format, 1600, {0.5f}, t0));
    sim.push(device, buffer(format, 1600, {0.5f}, t0 + second / 10 + GetParam().lagNanos));
    finish(*recorder);
    EXPECT_EQ(readTrack(path("mic.caf")).samples.size(), std::size_t(3200 + GetParam().silenceFrames));
}

INSTANTIATE_TEST_SUITE_P(Gaps, DeviceRecorderGapBounds,
                         testing::Values(GapCase{"quarterSecond", second / 4, 0},
                                         GapCase{"justAboveAQuarter", second / 4 + 62'500, 4001},
                                         GapCase{"partialFrameTruncated", second / 4 + 100'000, 4001},
                                         GapCase{"justBelowTenMinutes", 600 * second - 62'500, 9'599'999},
                                         GapCase{"tenMinutes", 600 * second, 0},
                                         GapCase{"stalledDevice", 700 * second, 0},
                                         GapCase{"fileAheadOfClock", -second / 20, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(DeviceRecorderGaps, TheFirstBufferIsNeverPaddedWhateverItsHostTime) {
    const AudioStreamFormat format{48000, 2};
    auto recorder = started(format);
    const std::int64_t late = 3600 * second;
    sim.push(device, buffer(format, 4800, {0.5f, 0.5f}, late));
    sim.push(device, buffer(format, 4800, {0.5f, 0.5f}, late + second / 10));
    finish(*recorder);
    EXPECT_EQ(readTrack(path("mic.caf")).samples.size(), 3200u);
}

TEST_F(DeviceRecorderGaps, AGapAfterResampledAudioKeepsTheAudioBeforeTheSilence) {
    const AudioStreamFormat format{48000, 1};
    auto recorder = started(format);
    sim.push(device, buffer(format, 4800, {0.5f}, t0));
    sim.push(device, buffer(format, 4800, {0.5f}, t0 + 2 * second));
    finish(*recorder);

    const Track track = readTrack(path("mic.caf"));
    // 0.1 s of audio, 1.9 s of silence, 0.1 s of audio: the resampler's tail comes before the silence.
    ASSERT_EQ(track.samples.size(), 1600u + 30400u + 1600u);
    EXPECT_NEAR(track.samples[1590], 16384, 400);
    EXPECT_EQ(track.samples[1600 + 15000], 0);
    EXPECT_NEAR(track.samples[32000 + 800], 16384, 400);
}

// --- level ------------------------------------------------------------------------------------------

TEST_F(DeviceRecorderFloor, LastAudioAtMovesOnlyAboveTheDisplayFloor) {
    const AudioStreamFormat format{16000, 1};
    auto recorder = started(format);
    const float floor = AudibleFloor::amplitude;
    EXPECT_NEAR(floor, 0.0031622776f, 1e-9f);
    // Times are when the meters see a level: the host clock at the buffer's arrival, whatever
    // host time the buffer carries.
    const std::int64_t arrived = clock.hostTimeNanos();
    sim.push(device, buffer(format, 160, {floor}, t0));
    recorder->drain();
    AudioLaneSample sample = recorder->sample();
    EXPECT_EQ(sample.level, floor);
    EXPECT_EQ(sample.startedAt, arrived);
    EXPECT_EQ(sample.lastBufferAt, arrived);
    EXPECT_FALSE(sample.lastAudioAt);

    clock.advance(0.01);
    sim.push(device, buffer(format, 160, {-std::nextafter(floor, 1.0f)}, t0 + second / 100));
    recorder->drain();
    sample = recorder->sample();
    EXPECT_EQ(sample.lastAudioAt, arrived + second / 100);
    EXPECT_EQ(sample.startedAt, arrived);

    // A quieter buffer lowers the level, not the peak.
    clock.advance(0.01);
    SimBuffer invalid = buffer(format, 160, {0.001f}, 0);
    invalid.hostTimeValid = false;
    sim.push(device, invalid);
    recorder->drain();
    sample = recorder->sample();
    EXPECT_FLOAT_EQ(sample.level, 0.001f);
    EXPECT_FLOAT_EQ(sample.peak, std::nextafter(floor, 1.0f));
    EXPECT_EQ(sample.lastBufferAt, clock.hostTimeNanos());
    EXPECT_EQ(sample.lastAudioAt, arrived + second / 100);
    EXPECT_FALSE(sample.error);
}

// The audio system may hold buffers back to hand the queue several at once: the meters
// take a buffer's level as it arrives, on the system's thread, not when it is written.
TEST_F(DeviceRecorderFloor, TheMetersSeeABufferAsItArrivesBeforeItIsWritten) {
    const AudioStreamFormat format{16000, 1};
    auto recorder = started(format);
    sim.push(device, buffer(format, 1600, {0.5f}, t0));
    const AudioLaneSample seen = recorder->sample();
    EXPECT_EQ(seen.level, 0.5f);
    EXPECT_EQ(seen.peak, 0.5f);
    EXPECT_EQ(recorder->framesWritten(), 1600);
    // One the track cannot take moves no meter either.
    sim.push(device, buffer(AudioStreamFormat{48000, 2}, 480, {0.9f, 0.9f}, t0 + second / 10));
    EXPECT_EQ(recorder->sample().peak, 0.5f);
}

TEST_F(DeviceRecorderLifecycle, TheFirstBufferIsAnnouncedOnceWithTheWallClock) {
    const AudioStreamFormat format{48000, 2};
    auto recorder = make(format);
    std::vector<Date> announced;
    recorder->setOnFirstBuffer([&](Date at) { announced.push_back(at); });
    ASSERT_TRUE(recorder->start([] { return true; }));
    EXPECT_FALSE(recorder->startedAt());
    for (int i = 0; i < 3; ++i)
        sim.push(device, buffer(format, 480, {0.1f, 0.1f}, t0 + i * second / 100));
    recorder->drain();
    EXPECT_EQ(announced, std::vector<Date>{clock.now()});
    EXPECT_EQ(recorder->startedAt(), clock.now());
}

// --- errors ------------------------------------------------------------------------------------------

TEST_F(DeviceRecorderErrors, UnreadableBuffersAreReportedOnceAndTheErrorStays) {
    ErrorLog log;
    const AudioStreamFormat format{48000, 2};
    auto recorder = started(format);
    SimBuffer wrongChannels = buffer({48000, 1}, 480, {0.5f}, t0);
    SimBuffer wrongRate = buffer({44100, 2}, 441, {0.5f}, t0);
    SimBuffer empty = buffer(format, 0, {0.5f}, t0);
    SimBuffer shortSamples = buffer(format, 480, {0.5f}, t0);
    shortSamples.samples.resize(100);
    for (const SimBuffer* bad : {&wrongChannels, &wrongRate, &empty, &shortSamples})
        sim.push(device, *bad);
    recorder->drain();
    EXPECT_EQ(recorder->sample().error, "The audio device returned an unreadable buffer");
    EXPECT_FALSE(recorder->startedAt()); // an unreadable buffer is not the first buffer

    // Good buffers are recorded afterwards; the error stays visible.
    sim.push(device, buffer(format, 480, {0.5f, 0.5f}, t0));
    sim.push(device, wrongRate);
    finish(*recorder);
    EXPECT_EQ(recorder->sample().error, "The audio device returned an unreadable buffer");
    EXPECT_FLOAT_EQ(recorder->sample().level, 0.5f);
    EXPECT_EQ(readTrack(path("mic.caf")).samples.size(), 160u);
    EXPECT_EQ(log.lines(), QStringList{"mic: received a buffer that does not match the device format"});
}

// An end notice says why the stream stopped; what the resampler held is still written at once.
TEST_F(DeviceRecorderErrors, AStreamThatEndsOnItsOwnSaysWhy) {
    const struct {
        AudioInputEnd end;
        const char* error;
        const char* logged;
    } cases[] = {
        {AudioInputEnd::serverStopped, "The sound server stopped", "mic: the sound server stopped"},
        {AudioInputEnd::deviceGone, "The audio device returned an unreadable buffer",
         "mic: the device stopped delivering"},
    };
    const AudioStreamFormat format{48000, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        ErrorLog log;
        auto recorder = started(format);
        sim.push(device, buffer(format, 4800, {0.5f}, t0));
        clock.advance(1.5);
        SimBuffer end;
        end.channels = 1;
        end.sampleRate = 48000;
        end.ended = c.end;
        sim.push(device, end);
        recorder->drain();
        EXPECT_EQ(recorder->sample().error, c.error);
        EXPECT_EQ(recorder->endedAt(), clock.now());
        EXPECT_EQ(recorder->framesWritten(), 1600);
        EXPECT_EQ(log.lines(), QStringList{c.logged});
        finish(*recorder);
    }
}

TEST_F(DeviceRecorderErrors, StartingTwiceOrAfterStopFailsAndStoppingTwiceIsHarmless) {
    auto recorder = started({48000, 2});
    auto again = recorder->start([] { return true; });
    ASSERT_FALSE(again);
    EXPECT_EQ(description(again.error()), "The audio recorder cannot be started twice");
    recorder->stop();
    recorder->stop();
    auto afterStop = recorder->start([] { return true; });
    ASSERT_FALSE(afterStop);
    EXPECT_EQ(description(afterStop.error()), "The audio recorder cannot be started twice");
    EXPECT_EQ(sim.installedStreams(), 0);

    auto never = make({48000, 2}, "never.caf");
    never->stop();
    never->stop();
    EXPECT_TRUE(readTrack(path("never.caf")).readable);
}

TEST_F(DeviceRecorderErrors, ACancelledStartLeavesNoCallbackInstalled) {
    auto recorder = make({48000, 2});
    bool cancelled = false;
    // The stop arrives between attaching to the device and starting it.
    sim.after(SimAudioCall::installInput, [&] { cancelled = true; });
    auto result = recorder->start([&] { return !cancelled; });
    ASSERT_FALSE(result);
    EXPECT_TRUE(isCancellation(result.error()));
    EXPECT_EQ(description(result.error()), "Recording was cancelled before capture started");
    EXPECT_EQ(sim.callCount(SimAudioCall::installInput), 1);
    EXPECT_EQ(sim.callCount(SimAudioCall::startInput), 0);
    EXPECT_EQ(sim.installedStreams(), 0);

    // Cancelled before anything: the device is not touched. The recorder is still ready.
    auto early = recorder->start([] { return false; });
    ASSERT_FALSE(early);
    EXPECT_TRUE(isCancellation(early.error()));
    EXPECT_EQ(sim.callCount(SimAudioCall::installInput), 1);
    EXPECT_TRUE(recorder->start([] { return true; }));
    EXPECT_EQ(sim.runningStreams(), 1);
    recorder.reset();
    EXPECT_EQ(sim.installedStreams(), 0);
}

TEST_F(DeviceRecorderErrors, AudioSystemFailuresNameTheStepAndLeaveNothingInstalled) {
    struct Case {
        SimAudioCall call;
        QString text;
    };
    for (const Case& c :
         {Case{SimAudioCall::installInput, "Attaching to the mic device failed with Core Audio status -50"},
          Case{SimAudioCall::startInput, "Starting the mic device failed with Core Audio status -50"}}) {
        auto recorder = make({48000, 2});
        sim.fail(c.call, -50, 1);
        auto result = recorder->start([] { return true; });
        ASSERT_FALSE(result);
        ASSERT_TRUE(std::holds_alternative<AudioSystemError>(result.error()));
        EXPECT_EQ(std::get<AudioSystemError>(result.error()).status, -50);
        EXPECT_EQ(description(result.error()), c.text);
        EXPECT_EQ(sim.installedStreams(), 0);
        // A failed start leaves the recorder ready for another try.
        EXPECT_TRUE(recorder->start([] { return true; }));
    }
}

TEST_F(DeviceRecorderErrors, CreationRejectsUnusableFormatsAndUnwritablePaths) {
    for (AudioStreamFormat bad :
         {AudioStreamFormat{0, 2}, AudioStreamFormat{NAN, 1}, AudioStreamFormat{48000, 0},
          AudioStreamFormat{-16000, 1}, AudioStreamFormat{48000, 1000}}) {
        auto recorder = DeviceRecorder::create(sim, "system", 1, bad, path("bad.caf"), clock);
        ASSERT_FALSE(recorder);
        EXPECT_EQ(description(recorder.error()), "The system audio format is not supported");
    }
    EXPECT_FALSE(QFile::exists(path("bad.caf")));

    // The log names the path as it is, even one that holds what looks like a place of the template.
    const QString unwritable = path("no%3/such/mic.caf");
    auto missingFolder = DeviceRecorder::create(sim, "mic", 1, {48000, 2}, unwritable, clock);
    ASSERT_FALSE(missingFolder);
    ASSERT_TRUE(std::holds_alternative<PlatformError>(missingFolder.error()));
    EXPECT_FALSE(description(missingFolder.error()).isEmpty());
    EXPECT_TRUE(
        std::get<PlatformError>(missingFolder.error()).detail.startsWith("Creating " + unwritable + ": "))
        << std::get<PlatformError>(missingFolder.error()).detail.toStdString();
}

TEST_F(DeviceRecorderErrors, AFullDiskLosesBuffersButNotTheRecording) {
    ErrorLog log;
    const AudioStreamFormat format{16000, 1};
    auto recorder = started(format);
    // A file size limit stands in for a full disk: writes past it fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = QFile(path("mic.caf")).size() + 3200 + 100;
    setrlimit(RLIMIT_FSIZE, &limited);
    for (int i = 0; i < 4; ++i)
        sim.push(device, buffer(format, 1600, {0.5f}, t0 + i * second / 10));
    recorder->stop();
    setrlimit(RLIMIT_FSIZE, &saved);

    const AudioLaneSample sample = recorder->sample();
    ASSERT_TRUE(sample.error);
    EXPECT_FLOAT_EQ(sample.level, 0.5f); // levels are measured whether or not the write succeeded
    const QStringList lines = log.lines();
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith("mic: writing audio failed: ")) << line.toStdString();
    // The log has the full account; the track's error is the platform's own words from it.
    EXPECT_TRUE(lines.back().endsWith(": " + *sample.error)) << lines.back().toStdString();
    EXPECT_GE(readTrack(path("mic.caf")).samples.size(), 1600u);
}

TEST_F(DeviceRecorderLifecycle, BuffersAfterStopAreIgnored) {
    const AudioStreamFormat format{16000, 1};
    auto recorder = started(format);
    sim.push(device, buffer(format, 160, {0.5f}, t0));
    finish(*recorder);
    EXPECT_FALSE(sim.push(device, buffer(format, 160, {0.5f}, t0 + second)));
    EXPECT_EQ(readTrack(path("mic.caf")).samples.size(), 160u);
}

} // namespace
