// The cost of recording a call as a user meets it: corvane-app, told to take notes of a call app
// that holds the microphone, records it on a private sound server with its pill and the pill's
// meters on screen. At the same time, on a second server of the same kind with the same call app
// and microphone, two parecords record the same two streams raw (16 kHz mono): the baseline. From
// the app's eighth second of recording, for a minute, the app's own CPU against the parecords'
// own, and the same with each side's sound server added (nothing subtracted). On PulseAudio and on
// PipeWire (its daemon, session manager and pulse server), which run side by side; the call and
// the microphone change their loudness every 50 ms, as speech does, so the meters have something
// new to draw at every poll. Three runs; min / median / max of each ratio.
//
//   corvane-bench-real_recording [--seconds S] [--runs N] [--server pulseaudio|pipewire]
#include "SoundBench.h"

#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace corvane;
using namespace corvane::bench;

namespace {

const test::FakeApp callApp{"com.example.FakeCall", "fakecall", "424242"};
const test::FakeApp micFeed{"org.example.MicFeed", "micfeed", {}};

// One server with the call app playing and the microphone hearing a voice.
struct Side {
    std::unique_ptr<test::PulseServer> server;
    std::vector<std::unique_ptr<test::SoundClient>> clients;
};

std::optional<Side> side(test::SoundServerKind kind, const QString& callFile, const QString& voiceFile) {
    auto server = test::PulseServer::start(kind);
    if (!server) {
        std::printf("%s: no server (%s)\n", test::soundServerName(kind), qPrintable(server.error()));
        return std::nullopt;
    }
    Side s{std::move(*server), {}};
    s.clients.push_back(s.server->holdSource(callApp));
    s.clients.push_back(s.server->playFile(callApp, callFile));
    s.clients.push_back(s.server->playFile(micFeed, voiceFile, QStringLiteral("micsink")));
    return s;
}

struct Trial {
    test::SoundServerKind kind;
    Side app;
    Side baseline;
    QString home;
    std::unique_ptr<QProcess> corvane;
    std::vector<std::unique_ptr<QProcess>> parecords;
    double appBefore = 0, appServerBefore = 0, rawBefore = 0, rawServerBefore = 0;
    bool failed = false;

    bool recording() const {
        QFile log(home + QStringLiteral("/logs/app.log"));
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("INFO recording ");
    }
    std::vector<qint64> rawPids() const {
        std::vector<qint64> pids;
        for (const auto& p : parecords)
            pids.push_back(p->processId());
        return pids;
    }
};

bool startApp(Trial& t, const Display& display) {
    QDir().mkpath(t.home);
    QFile config(t.home + QStringLiteral("/config.json"));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(QStringLiteral(R"({"detection": {"watchedApps": [{"name": "Fake Call", "bundlePrefix": "%1",
        "enabled": true, "autoRecord": true}], "startDebounceSeconds": 1, "endGraceSeconds": 1}})")
                     .arg(callApp.applicationID)
                     .toUtf8());
    config.close();
    t.corvane = child(appEnvironment(t.home, *t.app.server, display));
    t.corvane->start(appPath(), {QStringLiteral("-setupCompletedVersion"), QStringLiteral("1")});
    return t.corvane->waitForStarted();
}

bool startParecords(Trial& t, const QString& dir) {
    int sinkInput = -1;
    waitUntil([&] { return (sinkInput = sinkInputOf(*t.baseline.server, callApp.applicationID)) >= 0; }, 20);
    if (sinkInput < 0)
        return false;
    const QStringList raw{"--format=s16le", "--rate=16000", "--channels=1"};
    const QList<QStringList> arguments{raw + QStringList{"--device=speakers.monitor",
                                                         QStringLiteral("--monitor-stream=%1").arg(sinkInput),
                                                         dir + QStringLiteral("/system.raw")},
                                       raw + QStringList{"--device=mic", dir + QStringLiteral("/mic.raw")}};
    for (const QStringList& args : arguments) {
        t.parecords.push_back(child(t.baseline.server->environment()));
        t.parecords.back()->start(QStringLiteral("parecord"), args);
        if (!t.parecords.back()->waitForStarted())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto given = options(app.arguments(), {60, 3, {}}, "corvane-bench-real_recording");
    if (!given)
        return 64;
    const double seconds = given->seconds;
    const int runs = given->runs;
    QTemporaryDir dir;
    const QString callFile = dir.filePath(QStringLiteral("call.wav"));
    const QString voiceFile = dir.filePath(QStringLiteral("voice.wav"));
    const double length = seconds + 90;
    if (!writeSpeechLikeTone(callFile, 440, length, 1) || !writeSpeechLikeTone(voiceFile, 660, length, 2)) {
        std::fprintf(stderr, "cannot write the sound files\n");
        return 1;
    }
    const auto kinds = serverKinds(*given);
    const Display display;
    std::printf("%.0f s of recording from its eighth second, corvane-app on %s; %d runs\n", seconds,
                qPrintable(display.description()), runs);

    std::map<test::SoundServerKind, std::vector<double>> own, withServer;
    bool complete = true;
    for (int run = 1; run <= runs; ++run) {
        std::vector<Trial> trials;
        for (auto kind : kinds) {
            auto a = side(kind, callFile, voiceFile);
            auto b = a ? side(kind, callFile, voiceFile) : std::nullopt;
            if (!a || !b)
                continue;
            Trial t{kind,
                    std::move(*a),
                    std::move(*b),
                    dir.filePath(QStringLiteral("home-%1-%2").arg(run).arg(int(kind))),
                    {},
                    {}};
            const QString rawDir = t.home + QStringLiteral("-raw");
            QDir().mkpath(rawDir);
            if (!startApp(t, display) || !startParecords(t, rawDir)) {
                std::printf("%s: could not start the app or the parecords\n", test::soundServerName(kind));
                t.failed = true;
            }
            trials.push_back(std::move(t));
        }
        for (Trial& t : trials)
            if (!t.failed && !waitUntil([&] { return t.recording(); }, 60)) {
                std::printf("%s: corvane-app did not record the call\n", test::soundServerName(t.kind));
                t.failed = true;
            }
        runFor(8);
        for (Trial& t : trials) {
            t.appBefore = cpuSeconds(t.corvane->processId());
            t.appServerBefore = cpuSeconds(t.app.server->serverPids());
            t.rawBefore = cpuSeconds(t.rawPids());
            t.rawServerBefore = cpuSeconds(t.baseline.server->serverPids());
        }
        runFor(seconds);
        for (Trial& t : trials) {
            const double ownApp = cpuSeconds(t.corvane->processId()) - t.appBefore;
            const double appServer = cpuSeconds(t.app.server->serverPids()) - t.appServerBefore;
            const double ownRaw = cpuSeconds(t.rawPids()) - t.rawBefore;
            const double rawServer = cpuSeconds(t.baseline.server->serverPids()) - t.rawServerBefore;
            end(*t.corvane);
            for (auto& p : t.parecords)
                end(*p);
            if (t.failed || ownRaw <= 0) {
                complete = false;
                continue;
            }
            const auto percent = [&](double cpu) { return 100 * cpu / seconds; };
            std::printf("run %d, %s: corvane-app %.3f %% of a core, two parecords %.3f %%; with the server "
                        "%.2f %% against %.2f %%\n",
                        run, test::soundServerName(t.kind), percent(ownApp), percent(ownRaw),
                        percent(ownApp + appServer), percent(ownRaw + rawServer));
            own[t.kind].push_back(ownApp / ownRaw);
            withServer[t.kind].push_back((ownApp + appServer) / (ownRaw + rawServer));
        }
    }
    for (auto kind : kinds) {
        if (own[kind].empty())
            continue;
        std::printf("%s: the recording's own CPU against two parecords' (min / median / max): %s (target: at "
                    "most 5)\n",
                    test::soundServerName(kind), qPrintable(text(spread(own[kind]))));
        std::printf("%s: the same with the sound server: %s (target: at most 1.5)\n",
                    test::soundServerName(kind), qPrintable(text(spread(withServer[kind]))));
    }
    return complete ? 0 : 1;
}
