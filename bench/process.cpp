// The cost of processing a call: `corvane process` on a one-hour two-track call, with the test
// doubles of whisper-cli and claude answering at once, against ffmpeg converting the same two
// tracks to 16 kHz mono WAV and encoding the same two-channel Opus archive at the same bitrate,
// measured in the same run. Prints CPU seconds per hour of call and the ratios, and the steps of
// `corvane process` as its progress lines mark them (the archive is written beside the others,
// from the start).
//
//   corvane-bench-process [--minutes M]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sndfile.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Speech-like material: a wandering tone with noise, 16 kHz mono 16-bit as the recorder writes it.
bool writeTrack(const QString& path, double seconds, double frequency) {
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-800, 800);
    std::vector<short> chunk(16000);
    for (std::int64_t second = 0; second < std::int64_t(seconds); ++second) {
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            const double t = double(second) + double(i) / 16000;
            const double f = frequency * (1 + 0.1 * std::sin(t / 3));
            chunk[i] = short(5000 * std::sin(2 * std::numbers::pi * f * t) + noise(random));
        }
        sf_writef_short(file, chunk.data(), sf_count_t(chunk.size()));
    }
    sf_close(file);
    return true;
}

// CPU seconds of the children this process has waited for.
double childrenCpu() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Run {
    double cpu = 0;
    double wall = 0;
    int status = -1;
    // Each line of standard output with the wall time at which it came.
    QList<std::pair<double, QString>> lines;
};

Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Run result;
    const double cpuBefore = childrenCpu();
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(-1);
        while (process.canReadLine())
            result.lines.append(
                {double(clock.nsecsElapsed()) / 1e9, QString::fromUtf8(process.readLine()).trimmed()});
    }
    process.waitForFinished(-1);
    result.wall = double(clock.nsecsElapsed()) / 1e9;
    result.cpu = childrenCpu() - cpuBefore;
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// When the first line that starts with the text came; the end of the run when none did.
double lineAt(const Run& run, const QString& start) {
    for (const auto& [at, line] : run.lines)
        if (line.startsWith(start))
            return at;
    return run.wall;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double minutes = 60;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf("--minutes"); at > 0 && at + 1 < args.size())
        minutes = args[at + 1].toDouble();
    const double seconds = minutes * 60;

    const QString tool = QDir(app.applicationDirPath()).filePath("../bin/corvane");
    const QString doubles = QFileInfo(QStringLiteral(__FILE__)).dir().filePath("../tests/fixtures/bin");
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (!QFileInfo(tool).isExecutable() || ffmpeg.isEmpty()) {
        std::fprintf(stderr, "needs %s and ffmpeg on PATH\n", qPrintable(tool));
        return 1;
    }

    QTemporaryDir home;
    const QString id = "2026-03-04-0915-slack-bench";
    const QString call = home.filePath("calls/" + id);
    QDir().mkpath(call);
    QDir().mkpath(home.filePath("models"));
    QFile model(home.filePath("models/ggml-large-v3-turbo-q5_0.bin"));
    model.open(QIODevice::WriteOnly);
    model.write("lmgg");
    model.close();
    if (!writeTrack(call + "/mic.caf", seconds, 180) || !writeTrack(call + "/system.caf", seconds, 240)) {
        std::fprintf(stderr, "cannot write the tracks\n");
        return 1;
    }
    const QJsonObject meta{
        {"id", id},
        {"source", QJsonObject{{"name", "Slack"}}},
        {"startedAt", "2026-03-04T09:15:00.000Z"},
        {"durationSeconds", seconds},
        {"tracks",
         QJsonObject{
             {"mic", QJsonObject{{"file", "mic.caf"}, {"startedAt", "2026-03-04T09:15:00.000Z"}}},
             {"system", QJsonObject{{"file", "system.caf"}, {"startedAt", "2026-03-04T09:15:00.250Z"}}}}},
        {"status", "recorded"},
        {"endedBy", "call"}};
    QFile metaFile(call + "/meta.json");
    metaFile.open(QIODevice::WriteOnly);
    metaFile.write(QJsonDocument(meta).toJson());
    metaFile.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CORVANE_HOME", home.path());
    env.insert("PATH", doubles + ":" + env.value("PATH"));
    // The engine answers at once with a handful of segments.
    env.insert("WHISPER_FAKE_SEGMENTS", R"({"mic": [[0, 2000, " Hello"]], "system": [[1000, 3000, " Hi"]]})");

    Run conversion;
    for (const char* track : {"mic", "system"}) {
        const Run converted =
            run(ffmpeg,
                {"-nostdin", "-v", "error", "-y", "-i", call + "/" + track + ".caf", "-ac", "1", "-ar",
                 "16000", "-c:a", "pcm_s16le", home.filePath(QString(track) + ".wav")},
                env);
        if (converted.status != 0) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
        conversion.cpu += converted.cpu;
        conversion.wall += converted.wall;
    }
    // The archive as corvane writes it: two channels, 16 kHz, about 13 kbit/s a channel.
    const Run encoding = run(ffmpeg,
                             {"-nostdin", "-v", "error", "-y", "-i", call + "/mic.caf", "-i",
                              call + "/system.caf", "-filter_complex", "[0:a][1:a]amerge=inputs=2[a]", "-map",
                              "[a]", "-c:a", "libopus", "-b:a", "26k", home.filePath("archive.ogg")},
                             env);
    if (encoding.status != 0) {
        std::fprintf(stderr, "ffmpeg could not encode Opus\n");
        return 1;
    }
    const Run processing = run(tool, {"process", id, "--resume"}, env);
    if (processing.status != 0) {
        std::fprintf(stderr, "corvane process exited %d\n", processing.status);
        return 1;
    }
    const double perHour = 3600 / seconds;
    const double baseline = conversion.cpu + encoding.cpu;
    std::printf("call: %.0f minutes, two tracks; CPU seconds per hour of call\n", minutes);
    std::printf("ffmpeg converting both tracks:        %8.2f\n", conversion.cpu * perHour);
    std::printf("ffmpeg encoding the Opus archive:     %8.2f\n", encoding.cpu * perHour);
    std::printf(
        "corvane process:                      %8.2f   %.2f × both ffmpeg runs (target: at most 1.5)\n",
        processing.cpu * perHour, processing.cpu / baseline);

    // The steps in wall seconds per hour of call, from the progress lines.
    const double mic = lineAt(processing, "Transcribing mic");
    const double system = lineAt(processing, "Transcribing system");
    const double summary = lineAt(processing, "Summarizing");
    const double archiving = lineAt(processing, "Archiving");
    std::printf(
        "\nsteps of corvane process, wall seconds per hour of call (ffmpeg: conversion %.2f, archive %.2f)\n",
        conversion.wall * perHour, encoding.wall * perHour);
    std::printf("  converting the mic track            %8.2f\n", mic * perHour);
    std::printf("  mic engine, converting system       %8.2f\n", (system - mic) * perHour);
    std::printf("  system engine, transcript merge     %8.2f\n", (summary - system) * perHour);
    std::printf("  summary                             %8.2f\n", (archiving - summary) * perHour);
    std::printf("  waiting for the archive             %8.2f\n", (processing.wall - archiving) * perHour);
    std::printf("  archive (beside the rest, from the start) %.2f   %.2f × ffmpeg's\n",
                processing.wall * perHour, processing.wall / encoding.wall);
    const auto kbits = [&](const QString& path) {
        return double(QFileInfo(path).size()) * 8 / 1000 / seconds;
    };
    std::printf("archive bitrate: corvane %.1f kbit/s, ffmpeg %.1f kbit/s\n", kbits(call + "/audio.ogg"),
                kbits(home.filePath("archive.ogg")));
    return 0;
}
