// The cost of recording a call: one hour of 48 kHz stereo float buffers through the two device
// recorders of a call, against a baseline that only reads the same buffers and writes them as raw
// 16-bit PCM, measured in the same run. Prints CPU seconds per hour of call and their ratio.
//
//   corvane-bench-recording [--hours H] [--buffer-ms MS]
#include "Audio/DeviceRecorder.h"
#include "Platform/Simulated/SimAudioSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>
#include <random>
#include <vector>

using namespace corvane;

namespace {

constexpr AudioStreamFormat format{48000, 2};
constexpr int tracks = 2;

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A few distinct buffers of speech-like material (a tone with noise), reused round robin.
std::vector<std::shared_ptr<const std::vector<float>>> makePool(std::uint32_t frames) {
    std::mt19937 random(42);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<std::shared_ptr<const std::vector<float>>> pool;
    for (int b = 0; b < 8; ++b) {
        std::vector<float> samples(std::size_t(frames) * format.channels);
        for (std::uint32_t i = 0; i < frames; ++i) {
            const double t = double(b * frames + i) / format.sampleRate;
            const float tone = float(0.3 * std::sin(2 * std::numbers::pi * 220.0 * t));
            for (std::uint32_t c = 0; c < format.channels; ++c)
                samples[std::size_t(i) * format.channels + c] = tone + noise(random);
        }
        pool.push_back(std::make_shared<const std::vector<float>>(std::move(samples)));
    }
    return pool;
}

double recordThroughRecorders(const QString& dir,
                              const std::vector<std::shared_ptr<const std::vector<float>>>& pool,
                              std::uint32_t frames, std::int64_t buffers) {
    SimAudioSystem audio;
    std::vector<AudioDeviceId> devices;
    std::vector<std::unique_ptr<DeviceRecorder>> recorders;
    const double begin = cpuSeconds();
    for (int t = 0; t < tracks; ++t) {
        devices.push_back(audio.addDevice(QStringLiteral("bench"), format));
        auto recorder = DeviceRecorder::create(audio, QStringLiteral("bench%1").arg(t), devices.back(),
                                               format, dir + QStringLiteral("/track%1.caf").arg(t));
        if (!recorder || !(*recorder)->start([] { return true; })) {
            std::fprintf(stderr, "cannot start a recorder\n");
            std::exit(1);
        }
        recorders.push_back(std::move(*recorder));
    }
    SimBuffer header;
    header.frames = frames;
    header.channels = format.channels;
    header.sampleRate = format.sampleRate;
    for (std::int64_t b = 0; b < buffers; ++b) {
        header.hostTimeNanos = 1'000'000'000 + std::int64_t(double(b) * frames / format.sampleRate * 1e9);
        for (auto device : devices)
            audio.pushShared(device, pool[std::size_t(b) % pool.size()], header);
        // Keep the queues short, as a device would.
        if (b % 64 == 63)
            audio.drain();
    }
    for (auto& recorder : recorders) {
        recorder->drain();
        recorder->stop();
    }
    return cpuSeconds() - begin;
}

double writeRawPcm(const QString& dir, const std::vector<std::shared_ptr<const std::vector<float>>>& pool,
                   std::int64_t buffers) {
    const double begin = cpuSeconds();
    std::vector<std::FILE*> files;
    for (int t = 0; t < tracks; ++t)
        files.push_back(
            std::fopen(QFile::encodeName(dir + QStringLiteral("/raw%1.pcm").arg(t)).constData(), "wb"));
    std::vector<std::int16_t> pcm;
    for (std::int64_t b = 0; b < buffers; ++b) {
        for (auto* file : files) {
            const auto& samples = *pool[std::size_t(b) % pool.size()];
            pcm.resize(samples.size());
            for (std::size_t i = 0; i < samples.size(); ++i)
                pcm[i] = std::int16_t(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
            std::fwrite(pcm.data(), sizeof(std::int16_t), pcm.size(), file);
        }
    }
    for (auto* file : files)
        std::fclose(file);
    return cpuSeconds() - begin;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double hours = 1.0;
    int bufferMs = 100;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--hours"))
            hours = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--buffer-ms"))
            bufferMs = args[i + 1].toInt();
    }
    if (hours <= 0 || bufferMs <= 0) {
        std::fprintf(stderr, "usage: corvane-bench-recording [--hours H] [--buffer-ms MS]\n");
        return 64;
    }
    const auto frames = std::uint32_t(format.sampleRate * bufferMs / 1000);
    const auto buffers = std::int64_t(std::llround(hours * 3600.0 * format.sampleRate / frames));
    const auto pool = makePool(frames);

    QTemporaryDir dir;
    const double baseline = writeRawPcm(dir.path(), pool, buffers);
    const double recording = recordThroughRecorders(dir.path(), pool, frames, buffers);

    std::printf("buffers of %d ms, %d tracks, %.2f h of 48 kHz stereo\n", bufferMs, tracks, hours);
    std::printf("baseline (raw 16-bit PCM): %.3f CPU s per hour of call\n", baseline / hours);
    std::printf("recording (16 kHz mono CAF): %.3f CPU s per hour of call\n", recording / hours);
    std::printf("ratio: %.2f (target: at most 3)\n", recording / baseline);
    return 0;
}
