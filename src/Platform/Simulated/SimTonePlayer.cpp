#include "Platform/Simulated/SimTonePlayer.h"

#include "Platform/Simulated/SimAudioSystem.h"
#include "Platform/WaveData.h"
#include "Support/Foundation/Clock.h"

#include <unistd.h>

namespace corvane {

struct SimTonePlayer::Shared {
    SimAudioSystem& audio;
    Clock& clock;
    mutable std::mutex mutex;
    std::optional<QString> failure;
    AudioProcessId process = noAudioObject;
    int plays = 0;
    int stops = 0;
    std::optional<float> lastVolume;

    AudioProcessId ensureProcess() {
        std::lock_guard lock(mutex);
        if (process == noAudioObject)
            process = audio.addProcess(::getpid(), {QStringLiteral("corvane")});
        return process;
    }
};

namespace {

class SimTonePlayback final : public TonePlayback {
public:
    SimTonePlayback(std::shared_ptr<SimTonePlayer::Shared> shared, WaveData wave)
        : shared_(std::move(shared)), wave_(std::move(wave)) {}

    void setVolume(float volume) override { volume_ = volume; }

    void play() override {
        const AudioProcessId process = shared_->ensureProcess();
        {
            std::lock_guard lock(shared_->mutex);
            ++shared_->plays;
            shared_->lastVolume = volume_;
        }
        const std::uint32_t channels = wave_.channels;
        const std::uint32_t chunk = std::max<std::uint32_t>(1, wave_.sampleRate / 100);
        const std::int64_t start = shared_->clock.hostTimeNanos();
        for (std::uint32_t first = 0; first < wave_.frames(); first += chunk) {
            const std::uint32_t frames = std::min(chunk, wave_.frames() - first);
            SimBuffer buffer;
            buffer.frames = frames;
            buffer.channels = channels;
            buffer.sampleRate = wave_.sampleRate;
            buffer.hostTimeNanos = start + std::int64_t(double(first) / wave_.sampleRate * 1e9);
            buffer.samples.reserve(std::size_t(frames) * channels);
            for (std::size_t i = std::size_t(first) * channels; i < std::size_t(first + frames) * channels;
                 ++i)
                buffer.samples.push_back(float(wave_.samples[i]) / 32768.0f * volume_);
            shared_->audio.play(process, buffer);
        }
    }

    void stop() override {
        std::lock_guard lock(shared_->mutex);
        ++shared_->stops;
    }

private:
    std::shared_ptr<SimTonePlayer::Shared> shared_;
    WaveData wave_;
    float volume_ = 1.0f;
};

} // namespace

SimTonePlayer::SimTonePlayer(SimAudioSystem& audio, Clock& clock)
    : shared_(std::make_shared<Shared>(audio, clock)) {}

SimTonePlayer::~SimTonePlayer() = default;

std::expected<std::unique_ptr<TonePlayback>, QString> SimTonePlayer::load(const QByteArray& bytes) {
    {
        std::lock_guard lock(shared_->mutex);
        if (auto failure = std::exchange(shared_->failure, std::nullopt))
            return std::unexpected(*failure);
    }
    auto wave = WaveData::parse(bytes);
    if (!wave)
        return std::unexpected(wave.error());
    return std::make_unique<SimTonePlayback>(shared_, std::move(*wave));
}

void SimTonePlayer::failNextLoad(QString message) {
    std::lock_guard lock(shared_->mutex);
    shared_->failure = std::move(message);
}

int SimTonePlayer::plays() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->plays;
}

int SimTonePlayer::stops() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->stops;
}

std::optional<float> SimTonePlayer::lastVolume() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->lastVolume;
}

AudioProcessId SimTonePlayer::process() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->process;
}

} // namespace corvane
