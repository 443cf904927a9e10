#pragma once

// What the benchmarks of whole processes share: the CPU time of a process, corvane-app as a test
// instance on an X server of the benchmark's own, sound files that move a level meter, and the
// spread of repeated figures.
#include "../tests/PulseServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <sndfile.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

namespace corvane::bench {

// CPU seconds the process's threads have run: the scheduler's own count in nanoseconds, where
// /proc/<pid>/stat counts whole clock ticks, too coarse for a process that mostly sleeps.
inline double cpuSeconds(qint64 pid) {
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task) + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

inline double cpuSeconds(const std::vector<qint64>& pids) {
    double total = 0;
    for (qint64 pid : pids)
        total += cpuSeconds(pid);
    return total;
}

inline void runFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
}

inline bool waitUntil(const std::function<bool()>& done, double seconds) {
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        runFor(0.1);
    }
    return true;
}

// A benchmark's length, its number of runs and the one kind of server to run on (empty: both).
struct Options {
    double seconds = 60;
    int runs = 3;
    QString server;
};

// Reads --seconds S, --runs N and --server pulseaudio|pipewire over the defaults; absent, with the
// usage printed, when they make no sense.
inline std::optional<Options> options(const QStringList& args, Options defaults, const char* name) {
    Options o = defaults;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seconds"))
            o.seconds = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--runs"))
            o.runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--server"))
            o.server = args[i + 1].toLower();
    }
    if (!(o.seconds > 0) || o.runs <= 0) {
        std::fprintf(stderr, "usage: %s [--seconds S] [--runs N] [--server pulseaudio|pipewire]\n", name);
        return std::nullopt;
    }
    return o;
}

// The kinds of server the options ask for.
inline std::vector<test::SoundServerKind> serverKinds(const Options& o) {
    std::vector<test::SoundServerKind> kinds;
    for (auto kind : {test::SoundServerKind::pulseAudio, test::SoundServerKind::pipeWire})
        if (o.server.isEmpty() || QString::fromLatin1(test::soundServerName(kind)).toLower() == o.server)
            kinds.push_back(kind);
    return kinds;
}

// The smallest, middle and largest of repeated figures.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Spread spread(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

inline QString text(const Spread& s, int decimals = 2) {
    return QStringLiteral("%1 / %2 / %3")
        .arg(s.min, 0, 'f', decimals)
        .arg(s.median, 0, 'f', decimals)
        .arg(s.max, 0, 'f', decimals);
}

// A child that dies with the benchmark.
inline std::unique_ptr<QProcess> child(const QProcessEnvironment& environment) {
    auto process = std::make_unique<QProcess>();
    process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process->setProcessEnvironment(environment);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    return process;
}

inline void end(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// An X server of the benchmark's own, so that corvane-app draws and shows its windows as on a
// desktop; without Xvfb the windows are drawn offscreen.
class Display {
public:
    Display() {
        if (!QFile::exists(QStringLiteral("/usr/bin/Xvfb")))
            return;
        xvfb_ = child(QProcessEnvironment::systemEnvironment());
        xvfb_->setStandardOutputFile(QString());
        xvfb_->start(QStringLiteral("/usr/bin/Xvfb"),
                     {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1366x768x24"});
        if (xvfb_->waitForStarted() && waitUntil([&] { return xvfb_->canReadLine(); }, 20))
            name_ = QStringLiteral(":") + QString::fromLatin1(xvfb_->readLine()).trimmed();
    }
    ~Display() {
        if (xvfb_)
            end(*xvfb_);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Sets the variables that put a child's windows on this display.
    void apply(QProcessEnvironment& environment) const {
        if (name_.isEmpty()) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            return;
        }
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), name_);
    }
    QString description() const {
        return name_.isEmpty() ? QStringLiteral("offscreen (no Xvfb)") : QStringLiteral("Xvfb");
    }

private:
    std::unique_ptr<QProcess> xvfb_;
    QString name_;
};

// The build's corvane-app, or CORVANE_BENCH_APP (another build's, to compare).
inline QString appPath() {
    const QString other = qEnvironmentVariable("CORVANE_BENCH_APP");
    return other.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/corvane-app")
                           : other;
}

// The environment of corvane-app as a test instance in its own home, on a sound server.
inline QProcessEnvironment appEnvironment(const QString& home, const test::PulseServer& server,
                                          const Display& display) {
    QProcessEnvironment environment = server.environment();
    for (const QString& name : environment.keys())
        if (name.startsWith(QLatin1String("CORVANE_")))
            environment.remove(name);
    environment.insert(QStringLiteral("HOME"), home + QStringLiteral("/user"));
    environment.insert(QStringLiteral("CORVANE_HOME"), home);
    environment.insert(QStringLiteral("CORVANE_TEST_SKIP_RECOVERY"), QStringLiteral("1"));
    display.apply(environment);
    return environment;
}

// A tone whose loudness changes every 50 ms, as speech does, so that level meters have something
// new to draw at every poll; stereo, 48 kHz.
inline bool writeSpeechLikeTone(const QString& path, double hz, double seconds, unsigned seed) {
    constexpr int rate = 48000;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> loudness(0.02, 0.6);
    constexpr int chunk = rate / 20;
    std::vector<float> block(2 * chunk);
    const auto frames = std::int64_t(seconds * rate);
    for (std::int64_t start = 0; start < frames; start += chunk) {
        const double amplitude = loudness(random);
        const auto count = std::min<std::int64_t>(chunk, frames - start);
        for (std::int64_t i = 0; i < count; ++i) {
            const auto v = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(start + i) / rate));
            block[std::size_t(2 * i)] = block[std::size_t(2 * i + 1)] = v;
        }
        sf_writef_float(file, block.data(), count);
    }
    return sf_close(file) == 0;
}

// The index of a stream whose client names itself so (its application id, name or executable), on
// the server; -1 when there is none, or with mustPlay none that is not corked.
inline int sinkInputOf(const test::PulseServer& server, const QString& client, bool mustPlay = false) {
    const auto listed = server.pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!listed)
        return -1;
    int index = -1;
    bool corked = false;
    for (const QString& raw : listed->split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("Sink Input #"))) {
            index = line.mid(12).toInt();
            corked = false;
        } else if (line.startsWith(QLatin1String("Corked: "))) {
            corked = line.endsWith(QLatin1String("yes"));
        } else if (line.startsWith(QLatin1String("application.")) &&
                   line.endsWith(QLatin1String(" = \"") + client + u'"')) {
            if (!mustPlay || !corked)
                return index;
        }
    }
    return -1;
}

} // namespace corvane::bench
