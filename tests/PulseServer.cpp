#include "PulseServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <sndfile.h>
#include <sys/prctl.h>

#include <csignal>

#include <cmath>
#include <numbers>
#include <vector>

namespace corvane::test {

const char* soundServerName(SoundServerKind kind) {
    return kind == SoundServerKind::pulseAudio ? "PulseAudio" : "PipeWire";
}

SoundClient::~SoundClient() {
    stop();
}

void SoundClient::stop() {
    if (process_->state() == QProcess::NotRunning)
        return;
    process_->kill();
    process_->waitForFinished(3000);
}

void SoundClient::finish() {
    if (process_->state() == QProcess::NotRunning)
        return;
    process_->terminate();
    if (!process_->waitForFinished(3000))
        stop();
}

bool SoundClient::isRunning() const {
    return process_->state() != QProcess::NotRunning;
}

QString SoundClient::errors() {
    return QString::fromLocal8Bit(process_->readAllStandardError());
}

PulseServer::PulseServer(SoundServerKind kind) : kind_(kind) {
    runtimeDir_ = dir_.path() + "/run";
    QDir().mkpath(runtimeDir_);
    QDir().mkpath(dir_.path() + "/home");
    QFile::setPermissions(runtimeDir_,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Clients must never start a server of their own when this one is gone.
    QFile conf(dir_.path() + "/client.conf");
    if (conf.open(QIODevice::WriteOnly))
        conf.write("autospawn = no\n");
    address_ = kind == SoundServerKind::pulseAudio ? "unix:" + runtimeDir_ + "/native"
                                                   : "unix:" + runtimeDir_ + "/pulse/native";
}

std::expected<std::unique_ptr<PulseServer>, QString> PulseServer::start(SoundServerKind kind) {
    std::unique_ptr<PulseServer> server(new PulseServer(kind));
    if (!server->dir_.isValid())
        return std::unexpected(QStringLiteral("no temporary folder"));
    if (auto launched = server->launch(); !launched)
        return std::unexpected(launched.error());
    if (auto answering = server->waitUntilAnswering(); !answering)
        return std::unexpected(answering.error());
    if (auto devices = server->addDevices(); !devices)
        return std::unexpected(devices.error());
    return server;
}

std::expected<void, QString> PulseServer::restart() {
    kill();
    QFile::remove(address_.mid(5));
    if (auto launched = launch(); !launched)
        return launched;
    if (auto answering = waitUntilAnswering(); !answering)
        return answering;
    return addDevices();
}

PulseServer::~PulseServer() {
    kill();
}

std::vector<qint64> PulseServer::serverPids() const {
    std::vector<qint64> pids;
    // PipeWire's first daemon is the bus.
    for (std::size_t i = kind_ == SoundServerKind::pipeWire ? 1 : 0; i < daemons_.size(); ++i)
        pids.push_back(daemons_[i]->processId());
    return pids;
}

void PulseServer::kill() {
    // The last started goes first, so the session bus outlives the servers on it.
    for (auto it = daemons_.rbegin(); it != daemons_.rend(); ++it) {
        (*it)->kill();
        (*it)->waitForFinished(3000);
    }
    daemons_.clear();
}

QProcessEnvironment PulseServer::environment() const {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir_.path() + "/home");
    env.insert("XDG_RUNTIME_DIR", runtimeDir_);
    env.insert("XDG_CONFIG_HOME", dir_.path() + "/home/.config");
    env.insert("XDG_STATE_HOME", dir_.path() + "/home/.local/state");
    if (kind_ == SoundServerKind::pulseAudio)
        env.insert("PULSE_RUNTIME_PATH", runtimeDir_);
    else
        env.remove("PULSE_RUNTIME_PATH");
    env.insert("PULSE_CLIENTCONFIG", dir_.path() + "/client.conf");
    env.insert("PULSE_SERVER", address_);
    env.remove("PIPEWIRE_REMOTE");
    if (!dbusAddress_.isEmpty())
        env.insert("DBUS_SESSION_BUS_ADDRESS", dbusAddress_);
    else
        env.remove("DBUS_SESSION_BUS_ADDRESS");
    return env;
}

void PulseServer::exportToEnvironment() const {
    qputenv("PULSE_SERVER", address_.toLocal8Bit());
    qputenv("PULSE_CLIENTCONFIG", (dir_.path() + "/client.conf").toLocal8Bit());
}

std::unique_ptr<QProcess> PulseServer::spawn(const QString& program, const QStringList& args,
                                             const QString& logName) {
    auto process = std::make_unique<QProcess>();
    // A test that crashes or is killed takes its server and clients with it.
    process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process->setProcessEnvironment(environment());
    process->setWorkingDirectory(dir_.path());
    if (!logName.isEmpty())
        process->setStandardErrorFile(dir_.path() + "/" + logName + ".log");
    process->start(program, args);
    return process;
}

std::expected<void, QString> PulseServer::launch() {
    if (kind_ == SoundServerKind::pulseAudio) {
        QFile script(dir_.path() + "/server.pa");
        if (!script.open(QIODevice::WriteOnly))
            return std::unexpected(QStringLiteral("cannot write the server script"));
        script.write(
            ("load-module module-native-protocol-unix socket=" + runtimeDir_ + "/native\n").toLocal8Bit());
        script.close();
        auto pulse = spawn("pulseaudio",
                           {"--daemonize=no", "-n", "--exit-idle-time=-1", "--disallow-exit",
                            "--use-pid-file=no", "--log-target=stderr", "-F", script.fileName()},
                           "pulseaudio");
        if (!pulse->waitForStarted(5000))
            return std::unexpected(QStringLiteral("pulseaudio did not start: ") + pulse->errorString());
        daemons_.push_back(std::move(pulse));
        return {};
    }
    // WirePlumber needs a session bus; a private one keeps the test to itself.
    auto bus = spawn("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"}, "dbus");
    if (!bus->waitForStarted(5000))
        return std::unexpected(QStringLiteral("dbus-daemon did not start"));
    QDeadlineTimer deadline(15000);
    while (!bus->canReadLine() && !deadline.hasExpired())
        bus->waitForReadyRead(100);
    dbusAddress_ = QString::fromLocal8Bit(bus->readLine()).trimmed();
    daemons_.push_back(std::move(bus));
    if (dbusAddress_.isEmpty())
        return std::unexpected(QStringLiteral("dbus-daemon gave no address"));
    for (const char* program : {"pipewire", "wireplumber", "pipewire-pulse"}) {
        auto daemon = spawn(program, {}, program);
        if (!daemon->waitForStarted(5000))
            return std::unexpected(QString(program) + " did not start");
        daemons_.push_back(std::move(daemon));
        // The session manager and the pulse server connect to PipeWire's socket.
        if (std::string_view(program) == "pipewire") {
            QDeadlineTimer socket(20000);
            while (!QFile::exists(runtimeDir_ + "/pipewire-0") && !socket.hasExpired())
                QThread::msleep(20);
        }
    }
    return {};
}

std::expected<QString, QString> PulseServer::pactl(const QStringList& args) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start("pactl", args);
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(1000);
        return std::unexpected("pactl " + args.join(' ') + " did not finish");
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::unexpected("pactl " + args.join(' ') + ": " +
                               QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

std::expected<void, QString> PulseServer::waitUntilAnswering() {
    QDeadlineTimer deadline(30000);
    QString last;
    while (!deadline.hasExpired()) {
        if (QFile::exists(address_.mid(5))) {
            auto info = pactl({"info"});
            if (info)
                return {};
            last = info.error();
        }
        QThread::msleep(50);
    }
    return std::unexpected(QString(soundServerName(kind_)) + " did not answer: " + last);
}

std::expected<void, QString> PulseServer::addDevices() {
    const QList<QStringList> commands = {
        {"load-module", "module-null-sink", "sink_name=speakers"},
        {"load-module", "module-null-sink", "sink_name=micsink"},
        {"load-module", "module-remap-source", "source_name=mic", "master=micsink.monitor"},
        {"set-default-sink", "speakers"},
        {"set-default-source", "mic"},
    };
    for (const auto& command : commands) {
        // PipeWire registers a new sink a moment after loading it; until then it cannot be the default.
        QDeadlineTimer deadline(20000);
        auto done = pactl(command);
        while (!done && command.first().startsWith("set-") && !deadline.hasExpired()) {
            QThread::msleep(50);
            done = pactl(command);
        }
        if (!done)
            return std::unexpected(done.error());
    }
    // PipeWire applies the defaults asynchronously.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        auto info = pactl({"info"});
        if (info && info->contains("Default Sink: speakers") && info->contains("Default Source: mic"))
            return {};
        QThread::msleep(50);
    }
    return std::unexpected(QStringLiteral("the default devices were not taken"));
}

namespace {
QStringList properties(const FakeApp& app) {
    QStringList args;
    if (!app.applicationID.isEmpty())
        args << "--property=application.id=" + app.applicationID;
    if (!app.binary.isEmpty())
        args << "--property=application.process.binary=" + app.binary;
    if (!app.processID.isEmpty())
        args << "--property=application.process.id=" + app.processID;
    return args;
}
} // namespace

std::unique_ptr<SoundClient> PulseServer::client(const QString& program, const QStringList& args) {
    auto process = spawn(program, args, {});
    process->waitForStarted(5000);
    return std::make_unique<SoundClient>(std::move(process));
}

std::unique_ptr<SoundClient> PulseServer::playTone(const FakeApp& app, double hz, double seconds,
                                                   const QString& sink, double amplitude) {
    const QString file = QString("%1/tone-%2.wav").arg(dir_.path()).arg(++toneCount_);
    writeToneFile(file, hz, seconds, amplitude);
    return playFile(app, file, sink);
}

std::unique_ptr<SoundClient> PulseServer::playFile(const FakeApp& app, const QString& file,
                                                   const QString& sink) {
    QStringList args = properties(app);
    if (!sink.isEmpty())
        args << "--device=" + sink;
    args << "--latency-msec=50" << file;
    return client("paplay", args);
}

std::unique_ptr<SoundClient> PulseServer::holdSource(const FakeApp& app, const QString& source) {
    QStringList args = properties(app);
    if (!source.isEmpty())
        args << "--device=" + source;
    args << "--raw"
         << "/dev/null";
    return client("parecord", args);
}

std::unique_ptr<SoundClient> PulseServer::recordSink(const QString& file, const QString& sink) {
    return client("parecord", {"--device=" + sink + ".monitor", "--file-format=wav", file});
}

std::unique_ptr<SoundClient> PulseServer::feedMicrophone(double hz, double seconds) {
    return playTone({"org.example.MicFeed", "micfeed", {}}, hz, seconds, "micsink");
}

bool writeToneFile(const QString& path, double hz, double seconds, double amplitude) {
    constexpr int rate = 48000;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames = std::int64_t(seconds * rate);
    std::vector<float> block(2 * 4800);
    for (std::int64_t start = 0; start < frames; start += 4800) {
        const auto count = std::min<std::int64_t>(4800, frames - start);
        for (std::int64_t i = 0; i < count; ++i) {
            const float v = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(start + i) / rate));
            block[2 * i] = block[2 * i + 1] = v;
        }
        sf_writef_float(file, block.data(), count);
    }
    return sf_close(file) == 0;
}

namespace {
std::vector<float> readMono(const QString& path, int* rate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> interleaved(std::size_t(info.frames) * std::size_t(info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    std::vector<float> mono(std::size_t(info.frames));
    for (std::size_t i = 0; i < mono.size(); ++i)
        for (int c = 0; c < info.channels; ++c)
            mono[i] += interleaved[i * std::size_t(info.channels) + std::size_t(c)] / float(info.channels);
    *rate = info.samplerate;
    return mono;
}

std::pair<std::size_t, std::size_t> stretch(std::size_t size, int rate, double fromSeconds, double seconds) {
    const auto first = std::min(size, std::size_t(std::max(0.0, fromSeconds) * rate));
    const auto last = std::min(size, first + std::size_t(std::min(seconds, 1e6) * rate));
    return {first, last};
}
} // namespace

double dominantFrequency(const QString& path, double fromSeconds, double seconds) {
    int rate = 0;
    const auto all = readMono(path, &rate);
    if (all.empty() || rate <= 0)
        return 0;
    const auto [first, last] = stretch(all.size(), rate, fromSeconds, seconds);
    double best = 0;
    double bestPower = 1e-9;
    for (double hz = 50; hz <= 4000; hz += 10) {
        // Goertzel: the power of one frequency.
        const double w = 2 * std::cos(2 * std::numbers::pi * hz / rate);
        double s1 = 0, s2 = 0;
        for (std::size_t i = first; i < last; ++i) {
            const double s = all[i] + w * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - w * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = hz;
        }
    }
    return best;
}

FileSummary summarizeAudioFile(const QString& path, double fromSeconds, double seconds) {
    int rate = 0;
    const auto all = readMono(path, &rate);
    FileSummary summary;
    if (rate <= 0)
        return summary;
    summary.readable = true;
    summary.seconds = double(all.size()) / rate;
    const auto [first, last] = stretch(all.size(), rate, fromSeconds, seconds);
    for (std::size_t i = first; i < last; ++i)
        summary.peak = std::max(summary.peak, double(std::fabs(all[i])));
    return summary;
}

double loudSeconds(const QString& path, double level) {
    int rate = 0;
    const auto all = readMono(path, &rate);
    if (rate <= 0)
        return 0;
    const auto window = std::size_t(rate / 100);
    int loud = 0;
    for (std::size_t start = 0; start + window <= all.size(); start += window) {
        float peak = 0;
        for (std::size_t i = start; i < start + window; ++i)
            peak = std::max(peak, std::fabs(all[i]));
        loud += peak > level;
    }
    return loud / 100.0;
}

} // namespace corvane::test
