// The cost of a real recording: a private PulseAudio plays a call app that holds the microphone,
// and the real capture chain (CaptureController over PulseAudioSystem) records it for a while. The
// baseline, in the same run, is two parecords capturing the same two streams raw at 16 kHz mono.
// Each figure is the CPU of the recording (this process, or the two parecords) plus what the sound
// server spends beyond its cost while nobody records (measured first, for the same time), in CPU
// seconds per hour of call. Then corvane-app itself, told to take notes of the call app, records
// the same call; its own CPU and the server's, from its first recorded second on, for the same time.
//
//   corvane-bench-real_recording [--seconds S]
#include "../tests/PulseServer.h"

#include "Audio/AudioProcessMonitor.h"
#include "Audio/CaptureController.h"
#include "Platform/Linux/PulseAudioSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

using namespace corvane;

namespace {

const test::FakeApp callApp{"com.example.FakeCall", "fakecall", "424242"};

// User and system CPU of a process so far, from /proc.
double processCpu(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which may hold spaces, start after the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double ownCpu() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void runFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
}

struct Cost {
    double client = 0;
    double server = 0;
};

Cost parecords(const test::PulseServer& server, std::uint32_t sinkInput, const QString& dir, double seconds) {
    const QStringList raw{"--format=s16le", "--rate=16000", "--channels=1"};
    QProcess system;
    QProcess mic;
    system.start("parecord", raw + QStringList{"--device=speakers.monitor",
                                               QStringLiteral("--monitor-stream=%1").arg(sinkInput),
                                               dir + "/system.wav"});
    mic.start("parecord", raw + QStringList{"--device=mic", dir + "/mic.wav"});
    system.waitForStarted();
    mic.waitForStarted();
    const double serverBefore = processCpu(server.serverPid());
    runFor(seconds);
    Cost cost{processCpu(system.processId()) + processCpu(mic.processId()),
              processCpu(server.serverPid()) - serverBefore};
    for (QProcess* p : {&system, &mic}) {
        p->terminate();
        p->waitForFinished(3000);
    }
    return cost;
}

Cost recording(const test::PulseServer& server, AudioSystem& audio, AudioProcessId process, double seconds) {
    CaptureEnvironment environment;
    environment.audio = &audio;
    environment.ownPid = std::int32_t(getpid());
    CaptureController controller(environment);
    const double before = ownCpu();
    const double serverBefore = processCpu(server.serverPid());
    bool started = false;
    QEventLoop loop;
    controller.start({"Fake Call", callApp.applicationID, {process}, std::nullopt},
                     [&](CaptureController::StartResult result) {
                         started = bool(result);
                         if (!result)
                             std::fprintf(stderr, "%s\n", qPrintable(description(result.error())));
                         loop.quit();
                     });
    loop.exec();
    if (!started)
        std::exit(1);
    runFor(seconds);
    controller.stop(QStringLiteral("stop"), [&](std::optional<RecordingStop>) { loop.quit(); });
    loop.exec();
    return {ownCpu() - before, processCpu(server.serverPid()) - serverBefore};
}

// corvane-app in a home of its own, taking notes of the call app on its own: from the log line that
// says both tracks record, the app's CPU and the server's over the time. Absent when it never records.
std::optional<Cost> application(const test::PulseServer& server, const QString& dir, double seconds) {
    const QString home = dir + "/app-home";
    QDir().mkpath(home);
    QFile config(home + "/config.json");
    if (!config.open(QIODevice::WriteOnly))
        return std::nullopt;
    config.write(QStringLiteral(R"({"detection": {"watchedApps": [{"name": "Fake Call", "bundlePrefix": "%1",
        "enabled": true, "autoRecord": true}], "startDebounceSeconds": 1, "endGraceSeconds": 1}})")
                     .arg(callApp.applicationID)
                     .toUtf8());
    config.close();
    QProcess app;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CORVANE_HOME", home);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("CORVANE_TEST_SKIP_RECOVERY", "1");
    app.setProcessEnvironment(environment);
    app.start(QCoreApplication::applicationDirPath() + "/../bin/corvane-app",
              {"-setupCompletedVersion", "1"});
    if (!app.waitForStarted())
        return std::nullopt;
    const auto recording = [&] {
        QFile log(home + "/logs/app.log");
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("INFO recording ");
    };
    for (int wait = 0; wait < 300 && !recording(); ++wait)
        runFor(0.1);
    std::optional<Cost> cost;
    if (recording()) {
        const double before = processCpu(app.processId());
        const double serverBefore = processCpu(server.serverPid());
        runFor(seconds);
        cost = Cost{processCpu(app.processId()) - before, processCpu(server.serverPid()) - serverBefore};
    }
    app.terminate();
    app.waitForFinished(10000);
    return cost;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double seconds = 60;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2)
        if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toDouble();
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: corvane-bench-real_recording [--seconds S]\n");
        return 64;
    }
    QTemporaryDir home;
    qputenv("CORVANE_HOME", QFile::encodeName(home.path()));
    auto server = test::PulseServer::start(test::SoundServerKind::pulseAudio);
    if (!server) {
        std::fprintf(stderr, "no sound server: %s\n", qPrintable(server.error()));
        return 1;
    }
    (*server)->exportToEnvironment();
    auto holding = (*server)->holdSource(callApp);
    auto call = (*server)->playTone(callApp, 440, 4 * seconds + 60);
    auto voice = (*server)->feedMicrophone(660, 4 * seconds + 60);

    PulseAudioSystem audio;
    AudioProcessId process = noAudioObject;
    std::vector<std::uint32_t> sinkInputs;
    for (int attempt = 0; attempt < 100 && sinkInputs.empty(); ++attempt) {
        runFor(0.1);
        for (AudioProcessId p : audio.processes().value_or(std::vector<AudioProcessId>{}))
            if (AudioProcessMonitor::belongs(audio.processIdentifiers(p).value_or(QStringList{}),
                                             callApp.applicationID))
                process = p;
        if (process == noAudioObject)
            continue;
        const auto tap = audio.createTap({AudioTapTarget::Kind::mixdown, {process}});
        if (!tap)
            continue;
        for (int wait = 0; wait < 20 && sinkInputs.empty(); ++wait) {
            runFor(0.05);
            sinkInputs = audio.tapSinkInputs(*tap);
        }
        audio.destroyTap(*tap);
    }
    if (sinkInputs.empty()) {
        std::fprintf(stderr, "the call app does not play\n");
        return 1;
    }

    const double idleBefore = processCpu((*server)->serverPid());
    runFor(seconds);
    const double idle = processCpu((*server)->serverPid()) - idleBefore;
    Cost baseline = parecords(**server, sinkInputs.front(), home.path(), seconds);
    Cost real = recording(**server, audio, process, seconds);
    std::optional<Cost> whole = application(**server, home.path(), seconds);
    baseline.server = std::max(0.0, baseline.server - idle);
    real.server = std::max(0.0, real.server - idle);
    if (whole)
        whole->server = std::max(0.0, whole->server - idle);
    const double perHour = 3600.0 / seconds;
    const double base = (baseline.client + baseline.server) * perHour;
    const double ours = (real.client + real.server) * perHour;
    std::printf(
        "%.0f s of a call app and a microphone on a private PulseAudio (server alone: %.1f CPU s/h)\n",
        seconds, idle * perHour);
    std::printf(
        "baseline (two parecords, 16 kHz mono): %.1f CPU s per hour of call (clients %.1f, server %.1f)\n",
        base, baseline.client * perHour, baseline.server * perHour);
    std::printf("recording (CaptureController): %.1f CPU s per hour of call (process %.1f, server %.1f)\n",
                ours, real.client * perHour, real.server * perHour);
    std::printf("ratio: %.2f (target: at most 2)\n", base > 0 ? ours / base : 0.0);
    if (!whole) {
        std::printf("corvane-app: did not record the call\n");
        return 1;
    }
    const double appCost = (whole->client + whole->server) * perHour;
    std::printf("corvane-app recording: %.1f CPU s per hour of call (process %.1f, server %.1f)\n", appCost,
                whole->client * perHour, whole->server * perHour);
    std::printf("corvane-app ratio: %.2f (target: at most 3)\n", base > 0 ? appCost / base : 0.0);
    return 0;
}
