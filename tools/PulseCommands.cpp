// The desktop's real audio from a shell: the audio processes as detection sees them, and real
// recordings through the whole capture chain.
#include "tools/Await.h"
#include "tools/DevCommands.h"

#include "Audio/AudioProcessMonitor.h"
#include "Audio/CaptureController.h"
#include "Audio/DeviceRecorder.h"
#include "Platform/AudioSystemFactory.h"
#include "Platform/Linux/PulseAudioSystem.h"
#include "Support/Foundation/Log.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <unistd.h>

namespace corvane::devtool {

namespace {

struct Options {
    QString prefix;
    QString name;
    QString out;
    double seconds = 3;
    bool simulated = false;
};

// --prefix P, --name N, --out F, --seconds S, --simulated-audio; nullopt on anything else.
std::optional<Options> parse(const QStringList& args) {
    Options options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--simulated-audio")) {
            options.simulated = true;
        } else if (arg == QLatin1String("--prefix") && hasValue) {
            options.prefix = args[++i];
        } else if (arg == QLatin1String("--name") && hasValue) {
            options.name = args[++i];
        } else if (arg == QLatin1String("--out") && hasValue) {
            options.out = args[++i];
        } else if (arg == QLatin1String("--seconds") && hasValue) {
            bool ok = false;
            options.seconds = args[++i].toDouble(&ok);
            if (!ok || !std::isfinite(options.seconds) || options.seconds <= 0 || options.seconds > 24 * 3600)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

std::unique_ptr<AudioSystem> openAudio(const QStringList& args) {
    const AudioBackend backend = AudioSystemFactory::choose(args);
    Log::info(QStringLiteral("audio backend: ") + AudioSystemFactory::name(backend));
    return AudioSystemFactory::make(backend);
}

QString statusText(AudioStatus status) {
    return PulseAudioSystem::statusText(status);
}

// Runs the event loop for the given time, so main-thread work (listeners, results) goes on. It
// sleeps in the loop until the time is up; nothing polls.
void runFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
}

QString joined(const std::vector<AudioDeviceId>& ids) {
    QStringList texts;
    for (AudioDeviceId id : ids)
        texts << QString::number(id);
    return texts.join(',');
}

int processes(const QStringList& args) {
    const auto options = parse(args);
    if (!options) {
        QTextStream(stderr) << "usage: corvane-devtool processes [--simulated-audio]\n";
        return 64;
    }
    auto audio = openAudio(args);
    QTextStream out(stdout);
    const auto list = audio->processes();
    if (!list) {
        QTextStream(stderr) << statusText(list.error()) << "\n";
        Log::waitUntilWritten();
        return 1;
    }
    for (AudioProcessId process : *list) {
        out << process << " pid=" << audio->processPid(process).value_or(0)
            << " input=" << (audio->processRunsInput(process).value_or(false) ? "yes" : "no")
            << " output=" << (audio->processRunsOutput(process).value_or(false) ? "yes" : "no") << " devices="
            << joined(audio->processInputDevices(process).value_or(std::vector<AudioDeviceId>{}))
            << " ids=" << audio->processIdentifiers(process).value_or(QStringList{}).join(',') << "\n";
    }
    if (const auto input = audio->defaultInputDevice(); input && *input != noAudioObject)
        out << "default input " << *input << ": " << audio->deviceName(*input).value_or(QString()) << "\n";
    else
        out << "no default input\n";
    Log::waitUntilWritten();
    return 0;
}

// Records the processes whose identifiers begin with the prefix, and the default microphone, into
// the home as a call, through the capture controller.
int record(const QStringList& args) {
    const auto options = parse(args);
    if (!options || options->prefix.isEmpty()) {
        QTextStream(stderr) << "usage: corvane-devtool record --prefix PREFIX [--name NAME] [--seconds N] "
                               "[--simulated-audio]\n";
        return 64;
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    auto audio = openAudio(args);
    const auto all = audio->processes();
    if (!all) {
        err << statusText(all.error()) << "\n";
        Log::waitUntilWritten();
        return 1;
    }
    std::vector<AudioProcessId> matching;
    for (AudioProcessId process : *all)
        if (AudioProcessMonitor::belongs(audio->processIdentifiers(process).value_or(QStringList{}),
                                         options->prefix))
            matching.push_back(process);
    if (matching.empty()) {
        err << "no audio process answers to " << options->prefix << "\n";
        Log::waitUntilWritten();
        return 1;
    }

    CaptureEnvironment environment;
    environment.audio = audio.get();
    environment.ownPid = std::int32_t(getpid());
    int status = 0;
    {
        CaptureController controller(environment);
        const CallSource source{options->name.isEmpty() ? options->prefix : options->name, options->prefix,
                                matching, std::nullopt};
        const auto started = await<CaptureController::StartResult>(
            [&](auto done) { controller.start(source, std::move(done)); });
        if (!started) {
            err << description(started.error()) << "\n";
            Log::waitUntilWritten();
            return 1;
        }
        const QString callID = (*started)->callID();
        out << "recording " << callID << " in " << (*started)->directory() << "\n";
        out.flush();
        runFor(options->seconds);
        if (const auto sample = controller.sample()) {
            for (const auto& [label, lane] :
                 {std::pair{"mic", sample->microphone}, {"system", sample->system}})
                if (lane && lane->error)
                    out << label << " error: " << *lane->error << "\n";
        }
        const auto stopped = await<std::optional<RecordingStop>>(
            [&](auto done) { controller.stop(QStringLiteral("stop"), std::move(done)); });
        if (stopped && stopped->finalizationError) {
            err << "finalizing " << callID << " failed: " << stopped->finalizationError->description()
                << "\n";
            status = 1;
        } else {
            out << "recorded " << callID << "\n";
        }
    }
    Log::waitUntilWritten();
    return status;
}

// Records the default microphone alone into one file.
int recordMic(const QStringList& args) {
    const auto options = parse(args);
    if (!options || options->out.isEmpty()) {
        QTextStream(stderr) << "usage: corvane-devtool record-mic --out FILE.caf [--seconds N] "
                               "[--simulated-audio]\n";
        return 64;
    }
    QTextStream err(stderr);
    auto audio = openAudio(args);
    const auto device = audio->defaultInputDevice();
    if (!device || *device == noAudioObject) {
        err << (device ? QStringLiteral("No input device is available.") : statusText(device.error()))
            << "\n";
        return 1;
    }
    const auto format = audio->inputFormat(*device);
    if (!format) {
        err << statusText(format.error()) << "\n";
        return 1;
    }
    auto recorder = DeviceRecorder::create(*audio, QStringLiteral("mic"), *device, *format, options->out);
    if (!recorder) {
        err << description(recorder.error()) << "\n";
        return 1;
    }
    if (auto started = (*recorder)->start([] { return true; }); !started) {
        err << description(started.error()) << "\n";
        return 1;
    }
    runFor(options->seconds);
    (*recorder)->stop();
    const AudioLaneSample sample = (*recorder)->sample();
    QTextStream(stdout) << "wrote " << (*recorder)->framesWritten() << " frames, peak " << sample.peak
                        << (sample.error ? ", error: " + *sample.error : QString()) << "\n";
    Log::waitUntilWritten();
    return 0;
}

Registration processesCommand(
    "processes", "[--simulated-audio]  list the audio processes with their identifiers and flags", processes);
Registration
    recordCommand("record",
                  "--prefix PREFIX [--name NAME] [--seconds N] [--simulated-audio]  record a real call "
                  "of the processes answering to PREFIX into the home",
                  record);
Registration
    recordMicCommand("record-mic",
                     "--out FILE.caf [--seconds N] [--simulated-audio]  record the default microphone",
                     recordMic);

} // namespace

} // namespace corvane::devtool
