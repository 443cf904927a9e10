// What a normal instance of corvane-app costs while nothing happens: no CORVANE_TEST_* variable,
// a temporary HOME (so the calls live in ~/Corvane), a session bus and an X server of its own, and
// a private PulseAudio. Three instances side by side: an empty home with no window, a home of
// 10,000 generated calls with no window, and the same with its Calls window open (the list has the
// focus, as at launch). Once the store reports its search index ready, each instance's CPU over S
// seconds (30 unless told) as a share of a core, with its wake-ups a second; the Parts' own 1 s
// ticks (detection) are all that may wake it. Then the resident set of the empty home's instance
// against a bare QApplication started the same way, neither with a window. Three runs;
// min / median / max.
//
//   corvane-bench-idle [--seconds S] [--runs N]   (always on PulseAudio)
#include "GeneratedCalls.h"
#include "SoundBench.h"

#include <QTemporaryDir>

#include <cstdio>

using namespace corvane;
using namespace corvane::bench;

namespace {

// Voluntary and forced context switches of each thread so far, by thread id.
std::map<QString, double> switches(qint64 pid) {
    std::map<QString, double> byThread;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task) + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches:"))
                byThread[task] += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
    }
    return byThread;
}

// The switches since the earlier count; a thread that ended meanwhile takes its count with it, so
// only the ones alive at both counts are compared, and a new thread counts from nothing.
double switchesSince(const std::map<QString, double>& before, const std::map<QString, double>& now) {
    double total = 0;
    for (const auto& [task, count] : now) {
        const auto was = before.find(task);
        total += was == before.end() ? count : count - was->second;
    }
    return total;
}

double residentMegabytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// A session bus of the benchmark's own.
struct Bus {
    std::unique_ptr<QProcess> daemon = child(QProcessEnvironment::systemEnvironment());
    QString address;
    Bus() {
        daemon->setStandardOutputFile(QString());
        daemon->start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (daemon->waitForStarted() && waitUntil([&] { return daemon->canReadLine(); }, 20))
            address = QString::fromLatin1(daemon->readLine()).trimmed();
    }
    ~Bus() { end(*daemon); }
};

// The environment of a normal instance whose HOME is `home`.
QProcessEnvironment normal(const QString& home, const test::PulseServer& server, const Display& display,
                           const Bus& bus) {
    QProcessEnvironment environment = server.environment();
    for (const QString& name : environment.keys())
        if (name.startsWith(QLatin1String("CORVANE_")) || name.startsWith(QLatin1String("XDG_")))
            environment.remove(name);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), server.folder() + QStringLiteral("/run"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    display.apply(environment);
    return environment;
}

struct Instance {
    Instance(QString n, QString h, bool w) : name(std::move(n)), home(std::move(h)), window(w) {}

    QString name;
    QString home;
    bool window = false;
    std::unique_ptr<QProcess> process;
    double cpuBefore = 0;
    std::map<QString, double> switchesBefore;

    bool ready() const {
        QFile log(home + QStringLiteral("/Corvane/logs/app.log"));
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("INFO search index ready");
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto given = options(app.arguments(), {30, 3, {}}, "corvane-bench-idle");
    if (!given)
        return 64;
    const double seconds = given->seconds;
    const int runs = given->runs;
    auto server = test::PulseServer::start(test::SoundServerKind::pulseAudio);
    if (!server) {
        std::fprintf(stderr, "no sound server: %s\n", qPrintable(server.error()));
        return 1;
    }
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full"));
    QDir().mkpath(full + QStringLiteral("/Corvane/calls"));
    QList<QStringList> texts;
    QStringList folders;
    if (generateCalls(full + QStringLiteral("/Corvane/calls"), texts, folders) < 0) {
        std::fprintf(stderr, "cannot write the calls\n");
        return 1;
    }
    const Display display;
    const Bus bus;
    std::printf("a normal instance on %s, %.0f s once its search index is ready; %d runs\n",
                qPrintable(display.description()), seconds, runs);

    std::map<QString, std::vector<double>> cpu, wakes;
    std::vector<double> rss;
    double appRss = 0, bareRss = 0;
    bool complete = true;
    for (int run = 1; run <= runs; ++run) {
        std::vector<Instance> instances;
        instances.push_back(
            {QStringLiteral("no window"), dir.filePath(QStringLiteral("empty-%1").arg(run)), false});
        instances.push_back(
            {QStringLiteral("10,000 calls"), dir.filePath(QStringLiteral("calls-%1").arg(run)), false});
        instances.push_back(
            {QStringLiteral("Calls window open"), dir.filePath(QStringLiteral("window-%1").arg(run)), true});
        for (Instance& i : instances) {
            if (i.name == QLatin1String("no window"))
                QDir().mkpath(i.home);
            else
                QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), full, i.home});
            i.process = child(normal(i.home, **server, display, bus));
            QStringList launch{QStringLiteral("-setupCompletedVersion"), QStringLiteral("1")};
            // Without a tray a launch opens the Calls window; an autostart stays quiet.
            if (!i.window)
                launch << QStringLiteral("--autostart");
            i.process->start(appPath(), launch);
            i.process->waitForStarted();
        }
        for (Instance& i : instances)
            if (!waitUntil([&] { return i.ready(); }, 240)) {
                std::printf("%s: the search index was not ready in 4 minutes\n", qPrintable(i.name));
                complete = false;
            }
        runFor(5);
        for (Instance& i : instances) {
            i.cpuBefore = cpuSeconds(i.process->processId());
            i.switchesBefore = switches(i.process->processId());
        }
        runFor(seconds);
        for (Instance& i : instances) {
            const double used = cpuSeconds(i.process->processId()) - i.cpuBefore;
            const double woke = switchesSince(i.switchesBefore, switches(i.process->processId()));
            cpu[i.name].push_back(100 * used / seconds);
            wakes[i.name].push_back(woke / seconds);
        }
        appRss = residentMegabytes(instances.front().process->processId());
        for (Instance& i : instances)
            end(*i.process);

        // A bare QApplication, started the same way.
        const QString bareHome = dir.filePath(QStringLiteral("bare-%1").arg(run));
        QDir().mkpath(bareHome);
        auto bare = child(normal(bareHome, **server, display, bus));
        bare->start(QCoreApplication::applicationDirPath() + QStringLiteral("/bare-qapplication"));
        bare->waitForStarted();
        runFor(5);
        bareRss = residentMegabytes(bare->processId());
        end(*bare);
        std::printf(
            "run %d: %s %.3f %%, %s %.3f %%, %s %.3f %% of a core; resident %.1f MB against %.1f MB\n", run,
            qPrintable(instances[0].name), cpu[instances[0].name].back(), qPrintable(instances[1].name),
            cpu[instances[1].name].back(), qPrintable(instances[2].name), cpu[instances[2].name].back(),
            appRss, bareRss);
        if (bareRss > 0)
            rss.push_back(appRss / bareRss);
    }
    for (const QString& name :
         {QStringLiteral("no window"), QStringLiteral("10,000 calls"), QStringLiteral("Calls window open")})
        std::printf("idle CPU, %s: %s %% of a core (target: under 0.05), %s wake-ups a second\n",
                    qPrintable(name), qPrintable(text(spread(cpu[name]), 3)),
                    qPrintable(text(spread(wakes[name]), 1)));
    std::printf("idle resident set of an empty home against a bare QApplication: %s (target: at most 1.5)\n",
                qPrintable(text(spread(rss))));
    return complete ? 0 : 1;
}
