#include "tools/DevCommands.h"

#include "Audio/CafRepair.h"
#include "Audio/DeviceRecorder.h"
#include "Platform/Simulated/SimAudioSystem.h"

#include <QTextStream>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace corvane::devtool {

namespace {

struct DeviceRecordOptions {
    double rate = 48000;
    int channels = 2;
    double seconds = 2;
    int bufferMs = 100;
    bool realtime = false;
    QString out;
};

std::optional<DeviceRecordOptions> parseDeviceRecord(const QStringList& args) {
    DeviceRecordOptions options;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--realtime")) {
            options.realtime = true;
            continue;
        }
        if (i + 1 >= args.size())
            return std::nullopt;
        const QString value = args[++i];
        bool ok = true;
        if (arg == QLatin1String("--rate"))
            options.rate = value.toDouble(&ok);
        else if (arg == QLatin1String("--channels"))
            options.channels = value.toInt(&ok);
        else if (arg == QLatin1String("--seconds"))
            options.seconds = value.toDouble(&ok);
        else if (arg == QLatin1String("--buffer-ms"))
            options.bufferMs = value.toInt(&ok);
        else if (arg == QLatin1String("--out"))
            options.out = value;
        else
            return std::nullopt;
        if (!ok)
            return std::nullopt;
    }
    if (options.out.isEmpty() || options.channels < 1 || options.rate <= 0 || options.seconds < 0 ||
        options.bufferMs < 1)
        return std::nullopt;
    return options;
}

// A 440 Hz tone at half scale, each channel a little quieter than the one before.
SimBuffer toneBuffer(AudioStreamFormat format, std::uint32_t frames, std::int64_t firstFrame) {
    SimBuffer buffer = SimBuffer::constant(format, frames, {0.0f}, 0);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = double(firstFrame + i) / format.sampleRate;
        const float value = float(0.5 * std::sin(2 * std::numbers::pi * 440.0 * t));
        for (std::uint32_t c = 0; c < format.channels; ++c)
            buffer.samples[std::size_t(i) * format.channels + c] = value / float(c + 1);
    }
    return buffer;
}

int simRecordDevice(const QStringList& args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    auto options = parseDeviceRecord(args);
    if (!options) {
        err << "usage: corvane-devtool sim-record-device --rate HZ --channels N --seconds S --out FILE.caf"
               " [--buffer-ms MS] [--realtime]\n";
        return 64;
    }
    const AudioStreamFormat format{options->rate, std::uint32_t(options->channels)};
    SimAudioSystem audio;
    const AudioDeviceId device = audio.addDevice(QStringLiteral("Simulated microphone"), format);
    auto recorder = DeviceRecorder::create(audio, QStringLiteral("mic"), device, format, options->out);
    if (!recorder) {
        err << "cannot record: " << description(recorder.error()) << "\n";
        return 1;
    }
    if (auto started = (*recorder)->start([] { return true; }); !started) {
        err << "cannot start: " << description(started.error()) << "\n";
        return 1;
    }

    const auto framesPerBuffer =
        std::uint32_t(std::max(1.0, std::round(format.sampleRate * options->bufferMs / 1000)));
    const auto total = std::int64_t(std::llround(options->seconds * format.sampleRate));
    const auto begin = std::chrono::steady_clock::now();
    std::int64_t reportedSecond = 0;
    for (std::int64_t frame = 0; frame < total; frame += framesPerBuffer) {
        const auto frames = std::uint32_t(std::min<std::int64_t>(framesPerBuffer, total - frame));
        SimBuffer buffer = toneBuffer(format, frames, frame);
        buffer.hostTimeNanos = 1'000'000'000 + std::int64_t(double(frame) / format.sampleRate * 1e9);
        audio.push(device, buffer);
        if (!options->realtime)
            continue;
        // Paced like a device, so that another process can watch (or kill) a recording under way.
        const auto pushed = double(frame + frames) / format.sampleRate;
        std::this_thread::sleep_until(begin + std::chrono::duration<double>(pushed));
        if (std::int64_t(pushed) > reportedSecond) {
            reportedSecond = std::int64_t(pushed);
            (*recorder)->drain();
            out << "recorded " << reportedSecond << "s frames=" << (*recorder)->framesWritten() << "\n";
            out.flush();
        }
    }
    (*recorder)->stop();
    out << "frames=" << (*recorder)->framesWritten() << "\n";
    const auto sample = (*recorder)->sample();
    if (sample.error)
        err << "track error: " << *sample.error << "\n";
    return sample.error ? 1 : 0;
}

int cafRepair(const QStringList& args) {
    if (args.size() != 1) {
        QTextStream(stderr) << "usage: corvane-devtool caf-repair FILE\n";
        return 64;
    }
    auto result = CafRepair::repair(args[0]);
    if (!result) {
        QTextStream(stderr) << result.error() << "\n";
        return 1;
    }
    QTextStream(stdout) << "frames=" << result->frames << " rewrote=" << (result->rewrote ? "true" : "false")
                        << "\n";
    return 0;
}

Registration simRecordDeviceCommand("sim-record-device",
                                    "--rate HZ --channels N --seconds S --out FILE.caf [--buffer-ms MS] "
                                    "[--realtime]  record a simulated device",
                                    simRecordDevice);
Registration cafRepairCommand("caf-repair", "FILE  rewrite a track's data size from its length", cafRepair);

} // namespace

} // namespace corvane::devtool
