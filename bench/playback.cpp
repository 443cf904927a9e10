// Playback with the transcript following: corvane-app plays a call's two raw tracks (16 kHz mono
// CAF) in its Calls window, the transcript tab showing and following the playhead, on a private
// sound server; at the same time, on a second server of the same kind, paplay plays the same two
// tracks mixed into one file (16 kHz, the two tracks as its two channels). From the fifth second
// of each, for S seconds (120 unless told), the CPU of the player and its sound server together
// (PulseAudio; or PipeWire's daemon, session manager and pulse server), and their ratio. On both
// kinds of server side by side; three runs, min / median / max.
//
//   corvane-bench-playback [--seconds S] [--runs N] [--server pulseaudio|pipewire]
#include "SoundBench.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <optional>

using namespace corvane;
using namespace corvane::bench;

namespace {

const QString callID = QStringLiteral("2026-03-04-0900-slack-playback");
constexpr int trackRate = 16000;

// A voice on each side: tones that change their loudness, the two sides taking turns every 6 s.
std::vector<float> track(double seconds, double hz, bool first) {
    std::vector<float> samples(std::size_t(seconds * trackRate));
    std::mt19937 random(first ? 3 : 4);
    std::uniform_real_distribution<double> loudness(0.05, 0.5);
    double amplitude = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i % (trackRate / 20) == 0)
            amplitude = loudness(random);
        const bool speaking = (int(double(i) / trackRate / 6) % 2 == 0) == first;
        samples[i] =
            speaking ? float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / trackRate)) : 0;
    }
    return samples;
}

bool writeSound(const QString& path, int format, int channels, const std::vector<float>& interleaved) {
    SF_INFO info{};
    info.samplerate = trackRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    sf_writef_float(file, interleaved.data(), sf_count_t(interleaved.size() / std::size_t(channels)));
    return sf_close(file) == 0;
}

bool writeJson(const QString& path, const QJsonObject& object) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(object).toJson()) > 0;
}

// A call folder with its two tracks and a transcript of a turn every 6 s, and the mixed file.
bool writeCall(const QString& home, const QString& mixed, double seconds) {
    const QString folder = home + QStringLiteral("/calls/") + callID;
    QDir().mkpath(folder);
    const auto mic = track(seconds, 330, true);
    const auto system = track(seconds, 550, false);
    std::vector<float> both(2 * mic.size());
    for (std::size_t i = 0; i < mic.size(); ++i) {
        both[2 * i] = mic[i];
        both[2 * i + 1] = system[i];
    }
    const int caf = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    if (!writeSound(folder + QStringLiteral("/mic.caf"), caf, 1, mic) ||
        !writeSound(folder + QStringLiteral("/system.caf"), caf, 1, system) ||
        !writeSound(mixed, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, both))
        return false;
    const QJsonObject meta{
        {"id", callID},
        {"source", QJsonObject{{"name", "Slack"}, {"bundleId", "com.tinyspeck.slackmacgap"}}},
        {"startedAt", "2026-03-04T09:00:00.000Z"},
        {"endedAt", "2026-03-04T09:05:00.000Z"},
        {"durationSeconds", seconds},
        {"tracks", QJsonObject{{"mic", QJsonObject{{"file", "mic.caf"}}},
                               {"system", QJsonObject{{"file", "system.caf"}}}}},
        {"status", "done"},
        {"endedBy", "call"}};
    QJsonArray segments;
    const QStringList words{"budget", "plan", "quarter", "numbers", "team", "launch", "review", "customers"};
    for (int turn = 0; turn * 6 < int(seconds); ++turn) {
        QStringList text;
        for (int w = 0; w < 14; ++w)
            text.append(words[(turn * 3 + w * 5) % words.size()]);
        const bool me = turn % 2 == 0;
        segments.append(QJsonObject{{"start", turn * 6.0},
                                    {"end", turn * 6.0 + 5.5},
                                    {"speaker", me ? "Me" : "Dana"},
                                    {"track", me ? "mic" : "system"},
                                    {"text", text.join(' ') + '.'}});
    }
    return writeJson(folder + QStringLiteral("/meta.json"), meta) &&
           writeJson(folder + QStringLiteral("/transcript.json"),
                     QJsonObject{{"language", "en"}, {"model", "base"}, {"segments", segments}});
}

struct Trial {
    test::SoundServerKind kind;
    std::unique_ptr<test::PulseServer> appServer;
    std::unique_ptr<test::PulseServer> rawServer;
    std::unique_ptr<QProcess> corvane;
    std::unique_ptr<QProcess> paplay;
    double appBefore = 0, serverBefore = 0, paplayBefore = 0, rawServerBefore = 0;
    bool failed = false;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto given = options(app.arguments(), {120, 3, {}}, "corvane-bench-playback");
    if (!given)
        return 64;
    const double seconds = given->seconds;
    const int runs = given->runs;
    QTemporaryDir dir;
    const QString mixed = dir.filePath(QStringLiteral("mixed.wav"));
    const QString home = dir.filePath(QStringLiteral("home"));
    if (!writeCall(home, mixed, seconds + 40)) {
        std::fprintf(stderr, "cannot write the call\n");
        return 1;
    }
    const auto kinds = serverKinds(*given);
    const Display display;
    std::printf("%.0f s of a call's two tracks with the transcript following, corvane-app on %s; %d runs\n",
                seconds, qPrintable(display.description()), runs);

    std::map<test::SoundServerKind, std::vector<double>> ratios;
    bool complete = true;
    for (int run = 1; run <= runs; ++run) {
        std::vector<Trial> trials;
        for (auto kind : kinds) {
            auto a = test::PulseServer::start(kind);
            if (!a) {
                std::printf("%s: no server (%s)\n", test::soundServerName(kind), qPrintable(a.error()));
                continue;
            }
            auto b = test::PulseServer::start(kind);
            if (!b) {
                std::printf("%s: no server (%s)\n", test::soundServerName(kind), qPrintable(b.error()));
                continue;
            }
            Trial t{kind, std::move(*a), std::move(*b), {}, {}};
            // Each run in a home of its own, so that no state of the last run carries over.
            const QString runHome = dir.filePath(QStringLiteral("home-%1-%2").arg(run).arg(int(kind)));
            QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), home, runHome});
            QProcessEnvironment environment = appEnvironment(runHome, *t.appServer, display);
            environment.insert(QStringLiteral("CORVANE_TEST_OPEN"), QStringLiteral("calls"));
            environment.insert(QStringLiteral("CORVANE_TEST_CALL"), callID);
            environment.insert(QStringLiteral("CORVANE_TEST_TAB"), QStringLiteral("transcript"));
            environment.insert(QStringLiteral("CORVANE_TEST_PLAYING"), QStringLiteral("1"));
            t.corvane = child(environment);
            t.corvane->start(appPath(), {QStringLiteral("-setupCompletedVersion"), QStringLiteral("1")});
            t.paplay = child(t.rawServer->environment());
            t.paplay->start(QStringLiteral("paplay"),
                            {QStringLiteral("--property=application.id=org.example.Paplay"), mixed});
            t.failed = !t.corvane->waitForStarted() || !t.paplay->waitForStarted();
            trials.push_back(std::move(t));
        }
        for (Trial& t : trials)
            if (!t.failed &&
                (!waitUntil(
                     [&] { return sinkInputOf(*t.appServer, QStringLiteral("corvane-app"), true) >= 0; },
                     60) ||
                 !waitUntil(
                     [&] {
                         return sinkInputOf(*t.rawServer, QStringLiteral("org.example.Paplay"), true) >= 0;
                     },
                     20))) {
                std::printf("%s: the call did not play\n", test::soundServerName(t.kind));
                t.failed = true;
            }
        runFor(5);
        for (Trial& t : trials) {
            t.appBefore = cpuSeconds(t.corvane->processId());
            t.serverBefore = cpuSeconds(t.appServer->serverPids());
            t.paplayBefore = cpuSeconds(t.paplay->processId());
            t.rawServerBefore = cpuSeconds(t.rawServer->serverPids());
        }
        runFor(seconds);
        for (Trial& t : trials) {
            const double own = cpuSeconds(t.corvane->processId()) - t.appBefore;
            const double server = cpuSeconds(t.appServer->serverPids()) - t.serverBefore;
            const double player = cpuSeconds(t.paplay->processId()) - t.paplayBefore;
            const double rawServer = cpuSeconds(t.rawServer->serverPids()) - t.rawServerBefore;
            const double cost = own + server;
            const double raw = player + rawServer;
            const bool stillPlaying = sinkInputOf(*t.appServer, QStringLiteral("corvane-app"), true) >= 0;
            end(*t.corvane);
            end(*t.paplay);
            if (t.failed || raw <= 0 || !stillPlaying) {
                complete = false;
                continue;
            }
            const auto percent = [&](double cpu) { return 100 * cpu / seconds; };
            std::printf(
                "run %d, %s: corvane-app %.3f %% and its server %.3f %% of a core, paplay %.3f %% and its "
                "server %.3f %%\n",
                run, test::soundServerName(t.kind), percent(own), percent(server), percent(player),
                percent(rawServer));
            ratios[t.kind].push_back(cost / raw);
        }
    }
    for (auto kind : kinds)
        if (!ratios[kind].empty())
            std::printf("%s: playback with the transcript following against paplay (min / median / max): %s "
                        "(target: at most 3)\n",
                        test::soundServerName(kind), qPrintable(text(spread(ratios[kind]))));
    return complete ? 0 : 1;
}
