#include "Platform/Simulated/SimAudioEngine.h"

#include "Platform/Linux/SndfileAudioFile.h"

#include <algorithm>
#include <deque>

namespace corvane {

namespace {

struct FakeFile {
    AudioFormat format;
    std::vector<float> samples;
};

class SimFile final : public AudioFile {
public:
    SimFile(std::shared_ptr<const FakeFile> data, std::shared_ptr<SimAudioEngine::Shared> shared)
        : data_(std::move(data)), shared_(std::move(shared)) {}

    std::int64_t frames() const override {
        return std::int64_t(data_->samples.size()) / data_->format.channels;
    }
    double sampleRate() const override { return data_->format.sampleRate; }
    int channels() const override { return data_->format.channels; }
    std::expected<void, QString> seek(std::int64_t frame) override;
    std::expected<std::vector<float>, QString> read(std::int64_t count) override;

private:
    std::shared_ptr<const FakeFile> data_;
    std::shared_ptr<SimAudioEngine::Shared> shared_;
    std::int64_t at_ = 0;
};

} // namespace

struct SimAudioEngine::Shared {
    QHash<QString, std::shared_ptr<const FakeFile>> files;
    std::optional<QString> openFailure;
    std::optional<QString> startFailure;
    std::optional<QString> readFailure;

    // The newest output's state; an output that goes away takes its buffers with it.
    bool haveOutput = false;
    bool started = false;
    bool playing = false;
    int starts = 0;
    int scheduled = 0;
    AudioFormat format;
    float rate = 1;
    std::deque<AudioOutput::Buffer> queue;
    std::int64_t headUsed = 0;
    std::int64_t played = 0;
    std::vector<std::function<void()>> dropped;
    std::vector<float> lastBuffer;
    std::function<void()> onConfigurationChange;

    void drop() {
        for (auto& buffer : queue)
            if (buffer.completion)
                dropped.push_back(std::move(buffer.completion));
        queue.clear();
        headUsed = 0;
        played = 0;
    }
};

namespace {

std::expected<void, QString> SimFile::seek(std::int64_t frame) {
    if (frame < 0 || frame > frames())
        return std::unexpected(QStringLiteral("The position is outside the file"));
    at_ = frame;
    return {};
}

std::expected<std::vector<float>, QString> SimFile::read(std::int64_t count) {
    if (shared_->readFailure)
        return std::unexpected(*shared_->readFailure);
    const std::int64_t n = std::clamp<std::int64_t>(count, 0, frames() - at_);
    const auto channels = std::size_t(data_->format.channels);
    const auto begin = data_->samples.begin() + std::ptrdiff_t(std::size_t(at_) * channels);
    std::vector<float> out(begin, begin + std::ptrdiff_t(std::size_t(n) * channels));
    at_ += n;
    return out;
}

class SimOutput final : public AudioOutput {
public:
    explicit SimOutput(std::shared_ptr<SimAudioEngine::Shared> shared) : shared_(std::move(shared)) {
        auto& s = *shared_;
        s.drop();
        s.dropped.clear();
        s.started = s.playing = false;
        s.starts = s.scheduled = 0;
        s.rate = 1;
        s.lastBuffer.clear();
        s.onConfigurationChange = nullptr;
        s.haveOutput = true;
    }
    ~SimOutput() override {
        auto& s = *shared_;
        s.queue.clear();
        s.dropped.clear();
        s.onConfigurationChange = nullptr;
        s.haveOutput = false;
        s.started = s.playing = false;
    }

    std::expected<void, QString> start(const AudioFormat& format) override {
        auto& s = *shared_;
        if (s.startFailure)
            return std::unexpected(*s.startFailure);
        s.started = true;
        s.playing = false;
        s.format = format;
        s.starts += 1;
        s.drop();
        return {};
    }
    void stop() override {
        auto& s = *shared_;
        s.drop();
        s.started = s.playing = false;
    }
    bool isRunning() const override { return shared_->started; }
    void schedule(Buffer buffer) override {
        auto& s = *shared_;
        s.scheduled += 1;
        s.lastBuffer = buffer.samples;
        s.queue.push_back(std::move(buffer));
    }
    void play() override { shared_->playing = shared_->started; }
    void pause() override { shared_->playing = false; }
    void clear() override { shared_->drop(); }
    std::optional<std::int64_t> playerFrames() const override {
        if (!shared_->started)
            return std::nullopt;
        return shared_->played;
    }
    void setRate(float rate) override { shared_->rate = rate; }
    void setOnConfigurationChange(std::function<void()> handler) override {
        shared_->onConfigurationChange = std::move(handler);
    }

private:
    std::shared_ptr<SimAudioEngine::Shared> shared_;
};

std::vector<float> pattern(double seconds, int channels, double sampleRate) {
    const auto frames = std::int64_t(seconds * sampleRate);
    std::vector<float> samples(std::size_t(frames) * std::size_t(channels));
    for (std::int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[std::size_t(f * channels + c)] = float(c + 1) * 0.001F * float(f % 100);
    return samples;
}

} // namespace

SimAudioEngine::SimAudioEngine() : shared_(std::make_shared<Shared>()) {}
SimAudioEngine::~SimAudioEngine() = default;

std::expected<std::unique_ptr<AudioFile>, QString> SimAudioEngine::openFile(const QString& path) {
    if (shared_->openFailure)
        return std::unexpected(*shared_->openFailure);
    if (auto fake = shared_->files.value(path))
        return std::make_unique<SimFile>(fake, shared_);
    return SndfileAudioFile::open(path);
}

std::unique_ptr<AudioOutput> SimAudioEngine::makeOutput() {
    return std::make_unique<SimOutput>(shared_);
}

void SimAudioEngine::addFile(const QString& path, double seconds, int channels, double sampleRate) {
    addFile(path, {sampleRate, channels}, pattern(seconds, channels, sampleRate));
}

void SimAudioEngine::addFile(const QString& path, const AudioFormat& format, std::vector<float> samples) {
    shared_->files.insert(path, std::make_shared<const FakeFile>(FakeFile{format, std::move(samples)}));
}

void SimAudioEngine::failOpening(std::optional<QString> message) {
    shared_->openFailure = std::move(message);
}
void SimAudioEngine::failStarting(std::optional<QString> message) {
    shared_->startFailure = std::move(message);
}
void SimAudioEngine::failReading(std::optional<QString> message) {
    shared_->readFailure = std::move(message);
}

std::int64_t SimAudioEngine::render(std::int64_t frames) {
    auto& s = *shared_;
    std::int64_t rendered = 0;
    std::vector<std::function<void()>> done;
    const int channels = std::max(1, s.format.channels);
    while (s.started && s.playing && rendered < frames && !s.queue.empty()) {
        auto& head = s.queue.front();
        const auto size = std::int64_t(head.samples.size()) / channels;
        const auto step = std::min(frames - rendered, size - s.headUsed);
        s.headUsed += step;
        s.played += step;
        rendered += step;
        if (s.headUsed >= size) {
            if (head.completion)
                done.push_back(std::move(head.completion));
            s.queue.pop_front();
            s.headUsed = 0;
        }
    }
    // After the queue settles, as completions arrive on the main thread after the render.
    for (auto& completion : done)
        completion();
    return rendered;
}

int SimAudioEngine::completeDropped() {
    auto late = std::move(shared_->dropped);
    shared_->dropped.clear();
    for (auto& completion : late)
        completion();
    return int(late.size());
}

void SimAudioEngine::changeConfiguration() {
    auto& s = *shared_;
    if (!s.started)
        return;
    s.drop();
    s.started = s.playing = false;
    if (auto handler = s.onConfigurationChange)
        handler();
}

bool SimAudioEngine::isStarted() const {
    return shared_->started;
}
bool SimAudioEngine::isPlaying() const {
    return shared_->playing;
}
int SimAudioEngine::starts() const {
    return shared_->starts;
}
int SimAudioEngine::buffersScheduled() const {
    return shared_->scheduled;
}
int SimAudioEngine::buffersQueued() const {
    return int(shared_->queue.size());
}

std::int64_t SimAudioEngine::framesQueued() const {
    std::int64_t frames = -shared_->headUsed;
    for (const auto& buffer : shared_->queue)
        frames += std::int64_t(buffer.samples.size()) / std::max(1, shared_->format.channels);
    return frames;
}

std::optional<std::int64_t> SimAudioEngine::playerFrames() const {
    if (!shared_->started)
        return std::nullopt;
    return shared_->played;
}

float SimAudioEngine::rate() const {
    return shared_->rate;
}
std::vector<float> SimAudioEngine::lastBuffer() const {
    return shared_->lastBuffer;
}

} // namespace corvane
