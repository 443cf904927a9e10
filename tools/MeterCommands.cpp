#include "tools/DevCommands.h"

#include "Audio/AudioCheckTone.h"
#include "Audio/LevelMonitor.h"
#include "Audio/SystemAudioProbe.h"
#include "Platform/AudioSystemFactory.h"
#include "Platform/Simulated/SimAudioSystem.h"
#include "Platform/TonePlayer.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <chrono>
#include <cstdio>

namespace corvane::devtool {

namespace {

int toneWav(const QStringList& args) {
    double rate = AudioCheckTone::sampleRate;
    if (args.size() == 2 && args[0] == QLatin1String("--rate")) {
        bool ok = false;
        rate = args[1].toDouble(&ok);
        if (!ok || !(rate > 0) || rate > 1'000'000)
            rate = 0;
    } else if (!args.isEmpty()) {
        rate = 0;
    }
    if (rate <= 0) {
        QTextStream(stderr) << "usage: corvane-devtool tone-wav [--rate HZ] > tone.wav\n";
        return 64;
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    const QByteArray wave = AudioCheckTone::wave(rate);
    return out.write(wave) == wave.size() ? 0 : 1;
}

struct AudioCheckOptions {
    std::optional<AudioCheckFixture> fixture;
    bool microphone = false;
    bool endsOnCall = false;
    bool meters = false;
};

std::optional<AudioCheckOptions> parseAudioCheck(const QStringList& args) {
    AudioCheckOptions options;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--mic"))
            options.microphone = true;
        else if (arg == QLatin1String("--ends-on-call"))
            options.endsOnCall = true;
        else if (arg == QLatin1String("--meters"))
            options.meters = true;
        else if (arg == QLatin1String("--simulated-audio"))
            continue; // read by the backend choice
        else if (arg == QLatin1String("--fixture") && i + 1 < args.size()) {
            options.fixture = fromRaw<AudioCheckFixture>(args[++i]);
            if (!options.fixture)
                return std::nullopt;
        } else
            return std::nullopt;
    }
    return options;
}

int audioCheck(const QStringList& args) {
    QTextStream out(stdout);
    const auto options = parseAudioCheck(args);
    if (!options) {
        QTextStream(stderr) << "usage: corvane-devtool audio-check [--fixture both|you-silent|call-silent|"
                               "both-silent|failed|timeout] [--mic] [--ends-on-call] [--meters] "
                               "[--simulated-audio]\n";
        return 64;
    }
    // A fixture touches no audio device, so it needs no sound server either.
    const AudioBackend backend =
        options->fixture ? AudioBackend::simulated : AudioSystemFactory::choose(args);
    // Kept for the whole process: a check that timed out may still be inside a device call.
    auto* audio = AudioSystemFactory::make(backend).release();
    if (auto* simulated = dynamic_cast<SimAudioSystem*>(audio))
        simulated->setDefaultInputDevice(
            simulated->addDevice(QStringLiteral("Simulated microphone"), {48000, 1}));
    auto* tones = TonePlayer::matching(*audio, Clock::system()).release();
    out << "audio: " << AudioSystemFactory::name(backend) << "\n";
    out.flush();

    auto probe = std::make_shared<SystemAudioProbe>(options->microphone, options->endsOnCall,
                                                    options->fixture, *audio, *tones);
    auto monitor = std::make_shared<LevelMonitor>([probe] { return probe->sample(); });
    std::optional<MeterLease> lease;
    std::unique_ptr<Timer> printer;
    if (options->meters) {
        lease.emplace(monitor);
        lease->attach(MeterCadence::stepped);
        printer = TimerScheduler::main().repeating(0.5, [&out, monitor] {
            out << "meters: you " << monitor->you().segments << "/5, call " << monitor->call().segments
                << "/5\n";
            out.flush();
        });
    }

    const auto begin = std::chrono::steady_clock::now();
    std::optional<AudioCheckOutcome> outcome;
    probe->run([&](const AudioCheckOutcome& decided) {
        outcome = decided;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    printer.reset();
    if (lease)
        lease->detach();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    out << outcome->description() << "\n" << QStringLiteral("after %1 s").arg(seconds, 0, 'f', 1) << "\n";
    out.flush();
    Log::waitUntilWritten();
    if (outcome->kind() == AudioCheckOutcome::Kind::timedOut) {
        std::fflush(nullptr);
        std::_Exit(1); // the capture may still be stuck; nothing to tear down from here
    }
    probe->waitForCaptureQueue();
    return outcome->kind() == AudioCheckOutcome::Kind::completed ? 0 : 1;
}

Registration toneWavCommand("tone-wav", "[--rate HZ]  write the audio check's test tone as WAV to stdout",
                            toneWav);
Registration
    audioCheckCommand("audio-check",
                      "[--fixture NAME] [--mic] [--ends-on-call] [--meters] [--simulated-audio]  run the "
                      "audio check and print its outcome",
                      audioCheck);

} // namespace

} // namespace corvane::devtool
