// Reading call audio with libsndfile, the pitch-keeping stretch, and playback through a private
// sound server.
#include "PulseServer.h"
#include "TestSupport.h"

#include "Platform/Linux/PulseAudioEngine.h"
#include "Platform/Linux/SndfileAudioFile.h"
#include "Platform/Linux/TempoStretch.h"
#include "Platform/Simulated/SimAudioEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace corvane;

namespace {

// Channel 0 a 440 Hz tone, channel 1 a 660 Hz one, at half scale.
std::vector<float> twoTones(double seconds, int rate) {
    const auto frames = std::int64_t(seconds * rate);
    std::vector<float> samples(std::size_t(frames) * 2);
    for (std::int64_t f = 0; f < frames; ++f) {
        const double t = double(f) / rate;
        samples[std::size_t(2 * f)] = float(0.5 * std::sin(2 * std::numbers::pi * 440 * t));
        samples[std::size_t(2 * f + 1)] = float(0.5 * std::sin(2 * std::numbers::pi * 660 * t));
    }
    return samples;
}

bool writeFile(const QString& path, int format, const std::vector<float>& samples, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames = sf_count_t(samples.size() / 2);
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

// Crossings of zero upwards a second: the frequency of a plain tone.
double frequency(const std::vector<float>& samples, int channels, int channel, int rate) {
    int crossings = 0;
    const std::size_t frames = samples.size() / std::size_t(channels);
    for (std::size_t f = 1; f < frames; ++f)
        if (samples[(f - 1) * std::size_t(channels) + std::size_t(channel)] < 0 &&
            samples[f * std::size_t(channels) + std::size_t(channel)] >= 0)
            ++crossings;
    return frames ? crossings * double(rate) / double(frames) : 0;
}

} // namespace

TEST(SndfileAudioFile, ReadsAndSeeksTheArchiveFormatsAndRefusesDamagedFiles) {
    const int rate = 48000;
    const auto samples = twoTones(1.0, rate);
    const struct {
        const char* name;
        int format;
        bool exact;
    } formats[] = {
        {"audio.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, true},
        {"audio.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, false},
        {"audio.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS, false},
        {"audio-vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        const QString path = test::home() + "/" + f.name;
        ASSERT_TRUE(writeFile(path, f.format, samples, rate));
        auto file = SndfileAudioFile::open(path);
        ASSERT_TRUE(file) << file.error().toStdString();
        EXPECT_EQ((*file)->channels(), 2);
        EXPECT_DOUBLE_EQ((*file)->sampleRate(), rate);
        EXPECT_NEAR(double((*file)->frames()), rate, rate * 0.02);

        ASSERT_TRUE((*file)->seek(24000));
        auto read = (*file)->read(4800);
        ASSERT_TRUE(read) << read.error().toStdString();
        ASSERT_EQ(read->size(), 9600u);
        EXPECT_NEAR(frequency(*read, 2, 0, rate), 440, 25) << "channel 0 stays the microphone";
        EXPECT_NEAR(frequency(*read, 2, 1, rate), 660, 25);
        if (f.exact) {
            EXPECT_FLOAT_EQ((*read)[0], samples[48000]);
        }

        ASSERT_TRUE((*file)->seek((*file)->frames() - 100));
        auto tail = (*file)->read(4800);
        ASSERT_TRUE(tail);
        EXPECT_EQ(tail->size(), 200u) << "fewer frames at the end";
        EXPECT_FALSE((*file)->seek((*file)->frames() + 1));
    }

    const QString damaged = test::home() + "/damaged.ogg";
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray("OggS") + QByteArray(2000, '\x5a'));
    out.close();
    EXPECT_FALSE(SndfileAudioFile::open(damaged));
    EXPECT_FALSE(SndfileAudioFile::open(test::home() + "/missing.ogg"));
    const QString empty = test::home() + "/empty.wav";
    ASSERT_TRUE(writeFile(empty, SF_FORMAT_WAV | SF_FORMAT_PCM_16, {}, rate));
    const auto refused = SndfileAudioFile::open(empty);
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().isEmpty());
}

TEST(SimAudioEngine, OpensFakeFilesAndRealOnes) {
    SimAudioEngine engine;
    engine.addFile(QStringLiteral("/fake/audio.ogg"), 2.5, 1, 8000);
    auto fake = engine.openFile(QStringLiteral("/fake/audio.ogg"));
    ASSERT_TRUE(fake);
    EXPECT_EQ((*fake)->frames(), 20000);
    EXPECT_EQ((*fake)->channels(), 1);

    const QString path = test::home() + "/real.wav";
    ASSERT_TRUE(writeFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, twoTones(0.5, 16000), 16000));
    auto real = engine.openFile(path);
    ASSERT_TRUE(real) << real.error().toStdString();
    EXPECT_EQ((*real)->frames(), 8000);
    engine.failOpening(QStringLiteral("Gone"));
    EXPECT_EQ(engine.openFile(path).error(), QStringLiteral("Gone"));
}

TEST(TempoStretch, TwiceTheRateGivesHalfTheFramesAtTheSamePitch) {
    const int rate = 48000;
    const auto input = twoTones(2.0, rate);
    TempoStretch stretch(2, rate);
    stretch.setTempo(2);
    std::vector<float> output;
    std::vector<float> chunk(2 * 1024);
    const auto pullAll = [&] {
        for (std::int64_t got; (got = stretch.pull(chunk.data(), 1024)) > 0;)
            output.insert(output.end(), chunk.begin(), chunk.begin() + got * 2);
    };
    for (std::size_t at = 0; at < input.size(); at += 2 * 1024) {
        const auto frames = std::int64_t(std::min<std::size_t>(2 * 1024, input.size() - at) / 2);
        stretch.push(input.data() + at, frames);
        pullAll();
    }
    stretch.finish();
    pullAll();
    const double seconds = double(output.size() / 2) / rate;
    EXPECT_NEAR(seconds, 1.0, 0.08);
    // The middle, away from the edges of the stretch.
    const std::vector<float> middle(output.begin() + 2 * 9600, output.begin() + 2 * 38400);
    EXPECT_NEAR(frequency(middle, 2, 0, rate), 440, 15) << "the pitch is kept";
    EXPECT_NEAR(frequency(middle, 2, 1, rate), 660, 15);
}

TEST(PulseAudioEngine, WithoutASoundServerStartingFails) {
    qputenv("PULSE_SERVER", QByteArray("unix:") + test::home().toUtf8() + "/no-such-server");
    PulseAudioEngine engine;
    auto output = engine.makeOutput();
    const auto started = output->start({48000, 2});
    ASSERT_FALSE(started);
    EXPECT_FALSE(started.error().isEmpty());
    EXPECT_FALSE(output->isRunning());
    EXPECT_FALSE(output->playerFrames());
}

namespace {

class PulseAudioEngineTest : public testing::TestWithParam<test::SoundServerKind> {};

// Whether the server holds the one sink input corked: 1, 0, or -1 when it lists none.
int corked(const test::PulseServer& server) {
    QProcess pactl;
    pactl.setProcessEnvironment(server.environment());
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(10000))
        return -1;
    const QString listed = QString::fromUtf8(pactl.readAllStandardOutput());
    for (const QString& line : listed.split(u'\n'))
        if (line.trimmed().startsWith(QLatin1String("Corked:")))
            return line.trimmed().endsWith(QLatin1String("yes")) ? 1 : 0;
    return -1;
}

} // namespace

// A short queue played through the default sink: the player time moves, a pause loses nothing,
// and both completions arrive on the main thread.
TEST_P(PulseAudioEngineTest, PlaysAQueueAndReportsItsPosition) {
    auto started = test::PulseServer::start(GetParam());
    ASSERT_TRUE(started) << started.error().toStdString();
    auto server = std::move(*started);
    server->exportToEnvironment();

    const int rate = 48000;
    for (float speed : {1.0F, 2.0F}) {
        SCOPED_TRACE(speed);
        PulseAudioEngine engine;
        auto output = engine.makeOutput();
        output->setRate(speed);
        const auto opened = output->start({double(rate), 2});
        ASSERT_TRUE(opened) << opened.error().toStdString();
        ASSERT_TRUE(output->isRunning());

        const auto tones = twoTones(0.5, rate);
        bool firstDone = false, lastDone = false, onMain = true;
        output->schedule({tones, false, [&] {
                              firstDone = true;
                              onMain = onMain && QThread::currentThread() == qApp->thread();
                          }});
        output->schedule({tones, true, [&] {
                              lastDone = true;
                              onMain = onMain && QThread::currentThread() == qApp->thread();
                          }});
        output->play();
        ASSERT_TRUE(
            test::processEventsUntil([&] { return output->playerFrames().value_or(0) > rate / 5; }, 30000));
        output->pause(); // keeps the queue: everything is still heard after the resume
        // Paused, the position holds still until the resume, and moves on from there.
        ASSERT_TRUE(test::processEventsUntil([&] { return corked(*server) == 1; }, 30000));
        const auto held = output->playerFrames().value_or(-1);
        ASSERT_EQ(corked(*server), 1);
        ASSERT_EQ(corked(*server), 1);
        EXPECT_EQ(output->playerFrames().value_or(-1), held) << "a paused position stands";
        output->play();
        EXPECT_NEAR(double(output->playerFrames().value_or(-1)), double(held), rate / 10.0)
            << "the resume goes on from the paused position";
        ASSERT_TRUE(test::processEventsUntil([&] { return lastDone; }, 30000));
        EXPECT_TRUE(firstDone);
        EXPECT_TRUE(onMain);
        EXPECT_NEAR(double(output->playerFrames().value_or(0)), rate, rate * 0.05)
            << "the whole queue was heard";

        output->clear();
        EXPECT_LT(output->playerFrames().value_or(-1), rate / 10) << "a cleared queue starts at 0";
        output->stop();
        EXPECT_FALSE(output->isRunning());
    }
}

// The server going away mid-play is a configuration change; the next start finds it again.
TEST_P(PulseAudioEngineTest, ALostServerIsReportedAndANewStartRecovers) {
    auto started = test::PulseServer::start(GetParam());
    ASSERT_TRUE(started) << started.error().toStdString();
    auto server = std::move(*started);
    server->exportToEnvironment();

    PulseAudioEngine engine;
    auto output = engine.makeOutput();
    int changes = 0;
    output->setOnConfigurationChange([&] { ++changes; });
    ASSERT_TRUE(output->start({48000, 2}));
    output->schedule({twoTones(30, 48000), true, [] {}});
    output->play();
    ASSERT_TRUE(test::processEventsUntil([&] { return output->playerFrames().value_or(0) > 0; }, 30000));

    server->kill();
    ASSERT_TRUE(test::processEventsUntil([&] { return changes > 0; }, 30000));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(output->isRunning());
    EXPECT_FALSE(output->playerFrames());

    ASSERT_TRUE(server->restart());
    const auto again = output->start({48000, 2});
    ASSERT_TRUE(again) << again.error().toStdString();
    EXPECT_TRUE(output->isRunning());
}

INSTANTIATE_TEST_SUITE_P(Servers, PulseAudioEngineTest,
                         testing::Values(test::SoundServerKind::pulseAudio, test::SoundServerKind::pipeWire),
                         [](const auto& param) { return std::string(test::soundServerName(param.param)); });
