#include "tools/Await.h"
#include "tools/DevCommands.h"

#include "Audio/CaptureController.h"
#include "Platform/Simulated/SimAudioSystem.h"
#include "Support/Foundation/Clock.h"
#include "Support/Locks/LockOwner.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QThread>

#include <chrono>
#include <cmath>
#include <numbers>

namespace corvane::devtool {

namespace {

int whoamiLock(const QStringList& args) {
    QTextStream out(stdout);
    if (args.isEmpty()) {
        out << ProcessIdentity::current().encode() << "\n";
        return 0;
    }
    bool ok = false;
    const int pid = args[0].toInt(&ok);
    if (args.size() != 1 || !ok || pid <= 0) {
        QTextStream(stderr) << "usage: corvane-devtool whoami-lock [PID]\n";
        return 64;
    }
    if (!ProcessInfo::system().isRunning(pid)) {
        QTextStream(stderr) << "no process " << pid << "\n";
        return 1;
    }
    out << ProcessIdentity::describe(pid).encode() << "\n";
    return 0;
}

struct SimRecordOptions {
    QString source;
    std::optional<QString> bundle;
    double seconds = 2;
    bool tap = true;
};

std::optional<SimRecordOptions> simRecordOptions(const QStringList& args) {
    SimRecordOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--source") && hasValue) {
            options.source = args[++i];
        } else if (arg == QLatin1String("--bundle") && hasValue) {
            options.bundle = args[++i];
        } else if (arg == QLatin1String("--seconds") && hasValue) {
            bool ok = false;
            options.seconds = args[++i].toDouble(&ok);
            if (!ok || !std::isfinite(options.seconds) || options.seconds < 0 || options.seconds > 24 * 3600)
                return std::nullopt;
        } else if (arg == QLatin1String("--no-tap")) {
            options.tap = false;
        } else {
            return std::nullopt;
        }
    }
    if (options.source.isEmpty())
        return std::nullopt;
    return options;
}

// A tone as the simulated devices deliver it: mono 48 kHz, 100 ms per buffer.
SimBuffer tone(double frequency, float amplitude, std::int64_t firstFrame, std::int64_t hostTimeNanos) {
    constexpr double rate = 48000;
    constexpr std::uint32_t frames = 4800;
    SimBuffer buffer;
    buffer.frames = frames;
    buffer.channels = 1;
    buffer.sampleRate = rate;
    buffer.hostTimeNanos = hostTimeNanos;
    buffer.samples.resize(frames);
    for (std::uint32_t i = 0; i < frames; ++i)
        buffer.samples[i] =
            amplitude * float(std::sin(2 * std::numbers::pi * frequency * double(firstFrame + i) / rate));
    return buffer;
}

// Records a simulated call through the whole capture chain into the home: a call app that plays a
// tone and holds a simulated microphone that hears another one, fed in real time.
int simRecord(const QStringList& args) {
    const auto options = simRecordOptions(args);
    if (!options) {
        QTextStream(stderr) << "usage: corvane-devtool sim-record --source NAME [--bundle ID] [--seconds N] "
                               "[--no-tap]\n";
        return 64;
    }
    QTextStream out(stdout);
    QTextStream err(stderr);

    SimAudioSystem audio;
    const AudioDeviceId microphone = audio.addDevice(QStringLiteral("Simulated Microphone"), {48000, 1});
    audio.setDefaultInputDevice(microphone);
    audio.setTapFormat({48000, 1});
    const AudioProcessId app =
        audio.addProcess(4000, QStringList{options->bundle.value_or(options->source.toLower())});
    audio.setInput(app, {microphone});
    audio.setRunsOutput(app, true);
    if (!options->tap) {
        // No call audio: taps cannot be made (PulseAudio's "not supported").
        audio.fail(SimAudioCall::createTap, 19);
    }

    CaptureEnvironment environment;
    environment.audio = &audio;
    CaptureController controller(environment);

    const CallSource source{options->source, options->bundle, {app}, std::nullopt};
    const auto started =
        await<CaptureController::StartResult>([&](auto done) { controller.start(source, std::move(done)); });
    if (!started) {
        err << description(started.error()) << "\n";
        return 1;
    }
    const QString callID = (*started)->callID();
    out << "recording " << callID << " in " << (*started)->directory() << "\n";
    out.flush();

    Clock& clock = Clock::system();
    const auto begin = std::chrono::steady_clock::now();
    const auto buffers = std::int64_t(std::llround(options->seconds * 10));
    for (std::int64_t i = 0; i < buffers; ++i) {
        const std::int64_t now = clock.hostTimeNanos();
        audio.push(microphone, tone(440, 0.3f, i * 4800, now));
        audio.play(app, tone(660, 0.5f, i * 4800, now));
        // What was fed has reached the recorders before it is reported.
        audio.drain();
        out << "fed " << QString::number(double(i + 1) / 10, 'f', 1) << "\n";
        out.flush();
        QCoreApplication::processEvents();
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(100 * (i + 1)));
    }

    const auto stopped = await<std::optional<RecordingStop>>(
        [&](auto done) { controller.stop(QStringLiteral("stop"), std::move(done)); });
    if (stopped && stopped->finalizationError) {
        err << "finalizing " << callID << " failed: " << stopped->finalizationError->description() << "\n";
        return 1;
    }
    out << "recorded " << callID << "\n";
    return 0;
}

Registration whoamiLockCommand("whoami-lock",
                               "[PID]  print the lock-file owner record of this process (or of PID)",
                               whoamiLock);
Registration simRecordCommand("sim-record",
                              "--source NAME [--bundle ID] [--seconds N] [--no-tap]  record a simulated call "
                              "into the home",
                              simRecord);

} // namespace

} // namespace corvane::devtool
