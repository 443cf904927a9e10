// `import <file> --add-only --json`: audio files become call folders with one 16 kHz mono track.
#include "ToolRunner.h"

#include "Pipeline/PipelineRunner.h"
#include "Store/CallModels.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Timestamps.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <numbers>
#include <sndfile.h>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace {

// A tone of the given length in any format libsndfile writes.
QString writeTone(const QString& name, int format, int rate, int channels, double seconds) {
    const QString path = home() + "/sources/" + name;
    QDir().mkpath(home() + "/sources");
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    EXPECT_TRUE(file) << sf_strerror(nullptr);
    if (!file)
        return path;
    const auto frames = sf_count_t(seconds * rate);
    std::vector<float> samples(std::size_t(frames * channels));
    for (sf_count_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[std::size_t(i * channels + c)] =
                0.5f * float(std::sin(2 * std::numbers::pi * 440 * double(i) / rate));
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return path;
}

// The track's loudest sample, so that a track of silence does not pass for the tone.
float peakOf(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return 0;
    std::vector<float> samples(std::size_t(info.frames));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    float peak = 0;
    for (float sample : samples)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

ToolRun import(const QString& path, const std::optional<QString>& searchPath) {
    return runTool({"import", path, "--add-only", "--json"}, toolEnvironment(searchPath));
}

void expectImportedCall(const ToolRun& run, double seconds, const std::string& label) {
    ASSERT_EQ(run.exitCode, 0) << label << ": " << run.err.join('\n').toStdString();
    ASSERT_EQ(run.events().size(), 1) << label;
    const QJsonObject event = run.events()[0];
    EXPECT_EQ(event["event"].toString(), "imported") << label;
    const QString id = event["id"].toString();
    EXPECT_EQ(callFolders(QDir::Hidden), QStringList{id}) << label << ": one folder, nothing left beside it";

    const auto meta = CallMeta::decode(readFile(callPath(id, "meta.json")));
    ASSERT_TRUE(meta) << label << ": " << meta.error().toStdString();
    EXPECT_EQ(meta->id, id) << label;
    EXPECT_EQ(meta->source.name, "Imported") << label;
    EXPECT_EQ(meta->status, CallStatus::recorded) << label;
    ASSERT_TRUE(meta->durationSeconds) << label;
    EXPECT_NEAR(*meta->durationSeconds, seconds, 0.05) << label;

    const auto frames = trackFrames(callPath(id, "system.caf"));
    ASSERT_TRUE(frames) << label << ": system.caf is 16 kHz mono 16-bit CAF";
    EXPECT_NEAR(double(*frames) / 16000, seconds, 0.05) << label;
    EXPECT_GT(peakOf(callPath(id, "system.caf")), 0.3f) << label;
    EXPECT_FALSE(QFileInfo::exists(callPath(id, "mic.caf"))) << label << ": who spoke is not known";
}

} // namespace

TEST(ToolImport, ConvertsWavFlacOggAndCafThroughLibsndfile) {
    const struct {
        const char* name;
        int format;
        int rate;
        int channels;
    } cases[] = {
        {"call.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
        {"call.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 1},
        {"call.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 2},
        {"call.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 16000, 1},
    };
    for (const auto& c : cases) {
        QDir(home() + "/calls").removeRecursively();
        const QString source = writeTone(c.name, c.format, c.rate, c.channels, 1.5);
        // No ffmpeg on PATH.
        expectImportedCall(import(source, QString()), 1.5, c.name);
    }
}

TEST(ToolImport, AFileModifiedBeyondTheClocksRangeStartsNoLaterThanNow) {
    // The modification time dates the call; one from a broken clock must not wrap around to 1915.
    const QString source = writeTone("future.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 1.0);
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2500, 1, 1), QTime(0, 0), Qt::UTC),
                                 QFileDevice::FileModificationTime));
    file.close();
    const ToolRun run = import(source, QString());
    ASSERT_EQ(run.exitCode, 0) << run.err.join('\n').toStdString();
    ASSERT_EQ(run.events().size(), 1);
    const auto meta = CallMeta::decode(readFile(callPath(run.events()[0]["id"].toString(), "meta.json")));
    ASSERT_TRUE(meta);
    const auto startedAt = Timestamps::date(meta->startedAt);
    ASSERT_TRUE(startedAt) << meta->startedAt.toStdString();
    const double beforeNow = secondsBetween(*startedAt, Clock::system().now());
    EXPECT_TRUE(beforeNow >= 0 && beforeNow < 86400) << meta->startedAt.toStdString();
}

TEST(ToolImport, ConvertsThroughFfmpegWhenItIsThere) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "no ffmpeg on PATH";
    const QString source =
        writeTone("-starts-with-a-dash.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 1.0);
    expectImportedCall(import(source, QFileInfo(ffmpeg).absolutePath()), 1.0, "ffmpeg");
}

TEST(ToolImport, AFileItCannotReadFailsWithTheSentenceTheApplicationKnows) {
    writeFile(home() + "/sources/junk.mp3", QByteArray(4096, 'x'));
    writeFile(home() + "/sources/bad\nname\x1b[31m.mp3", QByteArray(4096, 'x'));
    writeFile(home() + "/sources/empty.wav", {});
    QDir().mkpath(home() + "/sources/folder.wav");
    writeTone("nothing.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 0);
    const QString ffmpeg = QFileInfo(QStandardPaths::findExecutable("ffmpeg")).absolutePath();
    const struct {
        QString file;
        QString sentence;
    } cases[] = {
        {"junk.mp3", "Corvane cannot read junk.mp3: it is not an audio file Corvane knows"},
        // The name stays on the sentence's line, whatever it holds.
        {"bad\nname\x1b[31m.mp3", "Corvane cannot read bad\\nname\\u001b[31m.mp3: "},
        {"empty.wav", "Corvane cannot read empty.wav: it is not an audio file Corvane knows"},
        {"folder.wav", "Corvane cannot read folder.wav: it is not a file."},
        {"missing.wav", "Corvane cannot read missing.wav: there is no such file."},
        {"nothing.wav", "Corvane cannot read nothing.wav: it holds no audio."},
    };
    for (const QString& searchPath : QStringList{QString(), ffmpeg}) {
        for (const auto& c : cases) {
            const ToolRun run = import(home() + "/sources/" + c.file, searchPath);
            const std::string label = (c.file + " with PATH=" + searchPath).toStdString();
            EXPECT_NE(run.exitCode, 0) << label;
            ASSERT_FALSE(run.err.isEmpty()) << label;
            EXPECT_EQ(run.err.size(), 1) << label << ": one sentence, first and last";
            EXPECT_TRUE(run.err.last().startsWith(c.sentence))
                << label << ": " << run.err.last().toStdString();
            EXPECT_TRUE(run.events().isEmpty()) << label;
            EXPECT_TRUE(callFolders(QDir::Hidden).isEmpty()) << label;
        }
        if (searchPath.isEmpty() && ffmpeg.isEmpty())
            break;
    }
}

TEST(ToolImport, AHeaderClaimingAnAbsurdRateOrLayoutIsRefused) {
    // A 16-bit PCM WAV file of four frames whose header says what the case says.
    const auto wav = [](quint32 rate, quint16 channels) {
        QByteArray bytes;
        const auto put = [&bytes](quint32 value, int size) {
            for (int i = 0; i < size; ++i)
                bytes.append(char((value >> (8 * i)) & 0xff));
        };
        const quint32 data = 4u * channels * 2;
        bytes.append("RIFF");
        put(36 + data, 4);
        bytes.append("WAVEfmt ");
        put(16, 4);
        put(1, 2);
        put(channels, 2);
        put(rate, 4);
        put(rate * channels * 2, 4);
        put(channels * 2u, 2);
        put(16, 2);
        bytes.append("data");
        put(data, 4);
        return bytes + QByteArray(qsizetype(data), '\x10');
    };
    const struct {
        const char* file;
        quint32 rate;
        quint16 channels;
        const char* sentence;
    } cases[] = {
        {"one-hertz.wav", 1, 1,
         "Corvane cannot read one-hertz.wav: its sample rate of 1 Hz is not supported"},
        {"huge-rate.wav", 2'000'000'000, 1,
         "Corvane cannot read huge-rate.wav: its sample rate of 2000000000 Hz is not supported"},
        {"wide.wav", 16000, 1000, "Corvane cannot read wide.wav: its 1000 channels are not supported"},
    };
    for (const auto& c : cases) {
        const QString path = home() + "/sources/" + c.file;
        ASSERT_TRUE(writeFile(path, wav(c.rate, c.channels)));
        // No ffmpeg on PATH, so libsndfile reads the header.
        const ToolRun run = import(path, QString());
        EXPECT_NE(run.exitCode, 0) << c.file;
        ASSERT_EQ(run.err.size(), 1) << c.file << ": " << run.err.join('\n').toStdString();
        EXPECT_TRUE(run.err.last().startsWith(c.sentence)) << run.err.last().toStdString();
        EXPECT_TRUE(callFolders(QDir::Hidden).isEmpty()) << c.file;
    }
}

TEST(ToolImport, AStoppedImportLeavesNothingBehind) {
    // Three hours of silence in a sparse file: the conversion still runs when the signal comes.
    const QString source = home() + "/sources/long.wav";
    {
        const quint32 dataSize = (quint32(1) << 31) - 44;
        auto le = [](quint32 value, int bytes) {
            QByteArray out;
            for (int i = 0; i < bytes; ++i)
                out += char((value >> (8 * i)) & 0xff);
            return out;
        };
        const QByteArray header = "RIFF" + le(dataSize + 36, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
                                  le(2, 2) + le(48000, 4) + le(48000 * 4, 4) + le(4, 2) + le(16, 2) + "data" +
                                  le(dataSize, 4);
        writeFile(source, header);
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(qint64(dataSize) + 44));
    }
    const ToolRun run = runTool(
        {"import", source, "--add-only", "--json"}, toolEnvironment(QString()), [&](QProcess& process) {
            processEventsUntil([&] { return !callFolders(QDir::Hidden).isEmpty(); }, 20000);
            ::kill(pid_t(process.processId()), SIGTERM);
        });
    EXPECT_EQ(run.exitCode, 143);
    EXPECT_TRUE(run.events().isEmpty());
    EXPECT_TRUE(callFolders(QDir::Hidden).isEmpty());
}

TEST(ToolImport, NeedsAnExistingHome) {
    const QString source = writeTone("call.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 0.5);
    auto env = toolEnvironment(QString());
    env.insert("CORVANE_HOME", home() + "/missing");
    const ToolRun run = runTool({"import", source, "--add-only", "--json"}, env);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.lastErrorLine(), "There is no Corvane home at " + home() + "/missing.");
    EXPECT_FALSE(QFileInfo::exists(home() + "/missing"));
}

TEST(ToolImport, TheApplicationsRunnerSeesTheImportAndTheRefusal) {
    qputenv("CORVANE_CLI", QFile::encodeName(corvaneTool()));
    PipelineRunner runner;
    auto runImport = [&](const QString& path) {
        QStringList lines;
        std::optional<PipelineOutcome> outcome;
        runner.run(
            {"import", path, "--add-only", "--json"}, PipelineRunner::Lane::housekeeping,
            [&](const QString& line) { lines << line; }, [&](const PipelineOutcome& o) { outcome = o; });
        EXPECT_TRUE(processEventsUntil([&] { return outcome.has_value(); }, 30000));
        return std::pair{lines, outcome.value_or(PipelineOutcome::failed())};
    };
    const auto [lines, outcome] =
        runImport(writeTone("call.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000, 1, 0.5));
    EXPECT_EQ(outcome, PipelineOutcome::succeeded());
    ASSERT_EQ(callFolders().size(), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral(R"({"event":"imported","id":"%1"})").arg(callFolders()[0])));

    writeFile(home() + "/sources/notes.txt", "not audio");
    const auto [refusedLines, refused] = runImport(home() + "/sources/notes.txt");
    qunsetenv("CORVANE_CLI");
    EXPECT_EQ(refused.kind, PipelineOutcome::Kind::failed);
    EXPECT_TRUE(refused.reason.value_or("").startsWith("Corvane cannot read notes.txt: "))
        << refused.reason.value_or("").toStdString();
}
