// The cost of processing a call: `corvane process` on a one-hour two-track call, with the test
// doubles of whisper-cli and claude answering at once, against ffmpeg alone converting the same two
// tracks to 16 kHz mono WAV, measured in the same run. Prints seconds per hour of call and the ratio.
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

double run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
           int& status) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return double(clock.nsecsElapsed()) / 1e9;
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

    int status = 0;
    double baseline = 0;
    for (const char* track : {"mic", "system"}) {
        baseline += run(ffmpeg,
                        {"-nostdin", "-v", "error", "-y", "-i", call + "/" + track + ".caf", "-ac", "1",
                         "-ar", "16000", "-c:a", "pcm_s16le", home.filePath(QString(track) + ".wav")},
                        env, status);
        if (status != 0) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
    }
    const double processing = run(tool, {"process", id, "--resume"}, env, status);
    if (status != 0) {
        std::fprintf(stderr, "corvane process exited %d\n", status);
        return 1;
    }
    const double perHour = 3600 / seconds;
    std::printf("call: %.0f minutes, two tracks\n", minutes);
    std::printf("ffmpeg converting both tracks: %.2f s per hour of call\n", baseline * perHour);
    std::printf("corvane process (conversion, engines, notes, archive): %.2f s per hour of call\n",
                processing * perHour);
    std::printf("ratio: %.2f\n", processing / baseline);
    return 0;
}
