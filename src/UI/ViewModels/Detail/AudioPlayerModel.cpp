#include "UI/ViewModels/Detail/AudioPlayerModel.h"

#include "Platform/AudioEngine.h"
#include "Store/CallAudioReader.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/TimerScheduler.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

constexpr double bufferSeconds = 4;
constexpr double tickSeconds = 0.1;
constexpr double idleReleaseSeconds = 2;
constexpr std::array<float, 4> allowedRates{1.0F, 1.25F, 1.5F, 2.0F};
// What the output is ever asked for: SoundTouch breaks on a zero, negative or huge tempo.
constexpr float lowestRate = 0.5F;
constexpr float highestRate = 4.0F;

AudioPlayerModel::Channel session = AudioPlayerModel::Channel::both;

float storedRate(const AppPreferences& preferences) {
    const auto stored = float(preferences.playbackRate());
    return std::ranges::find(allowedRates, stored) != allowedRates.end() ? stored : 1.0F;
}

// A side that could not be read, in the words of a failed open, naming the side and its file.
QString unreadableTrack(const CallAudioProblem& problem) {
    const QString side = problem.track == QLatin1String("mic")
                             ? L10n::filled("your microphone (%@)", {problem.file})
                             : L10n::filled("the call audio (%@)", {problem.file});
    return L10n::filled("Audio could not be opened: %@", {side + QStringLiteral(": ") + problem.reason});
}

} // namespace

struct AudioPlayerModel::State {
    AudioPlayerModel& model;
    AudioEngine& engine;
    AppPreferences& preferences;
    TimerScheduler& timers;

    bool playing = false;
    PlaybackPosition position;
    double duration = 0;
    unsigned channelCount = 0;
    std::optional<QString> error;
    float rate = 1;
    Channel channel = session;
    std::unique_ptr<AudioFile> file;
    std::optional<QUrl> loadedUrl;
    // What was loaded, when it was a call's audio rather than a file address.
    std::optional<CallAudioSource> loadedSource;
    std::unique_ptr<Timer> progressTimer;
    double scheduledOffset = 0;
    std::int64_t generation = 0;
    std::int64_t nextFrame = 0;
    bool engineStarted = false;
    bool scheduledFromCurrentTime = false;
    std::unique_ptr<Timer> idleRelease;
    // Last, so it goes first: nothing it still holds can reach a half-destroyed state.
    std::unique_ptr<AudioOutput> output;

    State(AudioPlayerModel& owner, AudioEngine& audio, AppPreferences& prefs, TimerScheduler& scheduler)
        : model(owner), engine(audio), preferences(prefs), timers(scheduler), rate(storedRate(prefs)),
          output(audio.makeOutput()) {
        output->setOnConfigurationChange([this] { model.recoverFromConfigurationChange(); });
    }

    std::int64_t bufferFrames() const {
        return std::max<std::int64_t>(1, std::int64_t(file->sampleRate() * bufferSeconds));
    }

    void setPlaying(bool on) {
        if (playing == on)
            return;
        playing = on;
        emit model.changed();
    }

    void setError(std::optional<QString> text) {
        if (error == text)
            return;
        error = std::move(text);
        emit model.changed();
    }

    void cancelTimer() { progressTimer.reset(); }

    void play() {
        if (!file)
            return;
        idleRelease.reset();
        if (position.seconds() >= duration) {
            position.setSeconds(0);
            scheduledFromCurrentTime = false;
        }
        if (!engineStarted || !output->isRunning()) {
            output->stop();
            output->setRate(std::clamp(rate, lowestRate, highestRate));
            const auto started = output->start({file->sampleRate(), file->channels()});
            if (!started) {
                setError(L10n::filled("Audio could not play: %@", {started.error()}));
                return;
            }
            engineStarted = true;
            scheduledFromCurrentTime = false;
        }
        if (!scheduledFromCurrentTime) {
            generation += 1;
            output->clear();
            schedule(position.seconds());
        }
        output->play();
        setPlaying(true);
        progressTimer = timers.repeating(tickSeconds, [this] { syncProgress(); });
    }

    void schedule(double seconds) {
        if (!file)
            return;
        generation += 1;
        scheduledOffset = seconds;
        scheduledFromCurrentTime = true;
        nextFrame = std::min(file->frames(), std::int64_t(seconds * file->sampleRate()));
        enqueue(generation);
        enqueue(generation);
    }

    void enqueue(std::int64_t scheduled) {
        if (scheduled != generation || !file || nextFrame >= file->frames())
            return;
        const std::int64_t count = std::min(file->frames() - nextFrame, bufferFrames());
        if (auto moved = file->seek(nextFrame); !moved) {
            setError(L10n::filled("Audio could not be read: %@", {moved.error()}));
            return;
        }
        auto samples = file->read(count);
        if (!samples) {
            setError(L10n::filled("Audio could not be read: %@", {samples.error()}));
            return;
        }
        const int channels = file->channels();
        const auto frames = std::int64_t(samples->size()) / std::max(1, channels);
        if (frames == 0) {
            // A file shorter than it said: end where it stopped.
            nextFrame = file->frames();
        }
        nextFrame += frames;
        route(samples->data(), frames, channels, channel);
        const bool last = nextFrame >= file->frames();
        AudioOutput::Buffer buffer;
        buffer.samples = std::move(*samples);
        buffer.last = last;
        buffer.completion = [this, scheduled, last] {
            if (scheduled != generation)
                return;
            if (last)
                reachTheEnd();
            else
                enqueue(scheduled);
        };
        output->schedule(std::move(buffer));
    }

    void syncProgress() {
        const auto frames = output->playerFrames();
        if (!frames || !file)
            return;
        const double played = std::max(0.0, double(*frames) / file->sampleRate());
        position.setSeconds(std::min(played + scheduledOffset, duration));
        if (position.seconds() >= duration)
            reachTheEnd();
    }

    void reachTheEnd() {
        position.setSeconds(duration);
        output->pause();
        setPlaying(false);
        cancelTimer();
        releaseWhenIdle();
    }

    void releaseWhenIdle() {
        idleRelease = timers.once(idleReleaseSeconds, [this] { model.releaseEngineIfIdle(); });
    }

    void stopEngine() {
        generation += 1;
        scheduledFromCurrentTime = false;
        output->clear();
        output->stop();
        engineStarted = false;
    }
};

QString AudioPlayerModel::title(Channel channel, const QString& source) {
    switch (channel) {
    case Channel::both:
        return L10n::text("Both");
    case Channel::microphone:
        return L10n::text("Only You");
    case Channel::call:
        return L10n::filled("Only %@", {source});
    }
    return {};
}

AudioPlayerModel::Channel AudioPlayerModel::sessionChannel() {
    return session;
}

void AudioPlayerModel::resetSessionChannel() {
    session = Channel::both;
}

void AudioPlayerModel::route(float* samples, std::int64_t frames, int channels, Channel channel) {
    if (!samples || channels < 2)
        return;
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        float* at = samples + frame * channels;
        switch (channel) {
        case Channel::both:
            at[0] = at[1] = std::clamp(at[0] + at[1], -1.0F, 1.0F);
            break;
        case Channel::microphone:
            at[1] = at[0];
            break;
        case Channel::call:
            at[0] = at[1];
            break;
        }
    }
}

AudioPlayerModel::AudioPlayerModel(AudioEngine& engine, AppPreferences& preferences, TimerScheduler& timers,
                                   QObject* parent)
    : QObject(parent), state_(std::make_unique<State>(*this, engine, preferences, timers)) {}

AudioPlayerModel::~AudioPlayerModel() {
    state_->output.reset();
    state_->progressTimer.reset();
    state_->idleRelease.reset();
}

bool AudioPlayerModel::isPlaying() const {
    return state_->playing;
}
PlaybackPosition& AudioPlayerModel::position() {
    return state_->position;
}
const PlaybackPosition& AudioPlayerModel::position() const {
    return state_->position;
}
double AudioPlayerModel::duration() const {
    return state_->duration;
}
unsigned AudioPlayerModel::channelCount() const {
    return state_->channelCount;
}
bool AudioPlayerModel::hasFile() const {
    return state_->file != nullptr;
}
std::optional<QUrl> AudioPlayerModel::loadedUrl() const {
    return state_->loadedUrl;
}
std::optional<QString> AudioPlayerModel::error() const {
    return state_->error;
}
float AudioPlayerModel::rate() const {
    return state_->rate;
}
AudioPlayerModel::Channel AudioPlayerModel::channel() const {
    return state_->channel;
}

void AudioPlayerModel::setRate(float rate) {
    if (!std::isfinite(rate) || rate <= 0)
        return;
    state_->output->setRate(std::clamp(rate, lowestRate, highestRate));
    state_->preferences.setPlaybackRate(double(rate));
    if (state_->rate == rate)
        return;
    state_->rate = rate;
    emit changed();
    // The output holds a moment of audio at the old rate: playing on from here is heard at once,
    // and a paused player plays on from here when it resumes.
    if (state_->playing)
        seek(state_->position.seconds(), false);
    else
        state_->scheduledFromCurrentTime = false;
}

void AudioPlayerModel::setChannel(Channel channel) {
    if (channel == state_->channel)
        return;
    state_->channel = channel;
    session = channel;
    emit changed();
    seek(state_->position.seconds(), false);
}

void AudioPlayerModel::load(const std::optional<QUrl>& url) {
    if (!url) {
        load(std::optional<CallAudioSource>());
        return;
    }
    load(CallAudioSource::file(url->isLocalFile() ? url->toLocalFile() : url->toString()));
}

void AudioPlayerModel::load(const std::optional<CallAudioSource>& source) {
    State& s = *state_;
    if (source == s.loadedSource)
        return;
    stop();
    s.loadedSource = source;
    if (!source)
        return;
    s.loadedUrl = source->url();
    QList<CallAudioProblem> unreadable;
    auto file = CallAudioReader::open(
        *source, [&s](const QString& path) { return s.engine.openFile(path); }, &unreadable);
    if (!file) {
        stop();
        s.setError(L10n::filled("Audio could not be opened: %@", {file.error()}));
        return;
    }
    s.channelCount = unsigned(std::max(0, (*file)->channels()));
    if (s.channelCount < 2)
        setChannel(Channel::both);
    s.file = std::move(*file);
    s.duration = double(s.file->frames()) / s.file->sampleRate();
    // The readable side plays; the detail says which side is silent and why.
    s.error.reset();
    if (!unreadable.isEmpty())
        s.error = unreadableTrack(unreadable.front());
    emit changed();
}

void AudioPlayerModel::togglePlayback() {
    if (!state_->file)
        return;
    if (state_->playing)
        pause();
    else
        state_->play();
}

void AudioPlayerModel::pause() {
    State& s = *state_;
    if (!s.playing)
        return;
    s.syncProgress();
    if (!s.playing)
        return; // that tick reached the end, which pauses and releases by itself
    s.output->pause();
    s.setPlaying(false);
    s.cancelTimer();
    s.releaseWhenIdle();
}

void AudioPlayerModel::stop() {
    State& s = *state_;
    const bool had = s.file || s.loadedUrl || s.playing || s.duration != 0 || s.channelCount != 0;
    s.idleRelease.reset();
    s.cancelTimer();
    s.stopEngine();
    s.file.reset();
    s.loadedUrl.reset();
    s.loadedSource.reset();
    s.playing = false;
    s.position.setSeconds(0);
    s.duration = 0;
    s.channelCount = 0;
    if (had)
        emit changed();
}

void AudioPlayerModel::seek(double seconds, bool andPlay) {
    State& s = *state_;
    if (!s.file)
        return;
    const bool wasPlaying = s.playing;
    s.cancelTimer();
    s.generation += 1;
    s.scheduledFromCurrentTime = false;
    s.output->clear();
    s.setPlaying(false);
    s.position.setSeconds(std::min(s.duration, std::max(std::isnan(seconds) ? 0.0 : seconds, 0.0)));
    if ((andPlay || wasPlaying) && s.position.seconds() < s.duration) {
        s.play();
        return;
    }
    s.releaseWhenIdle();
}

void AudioPlayerModel::recoverFromConfigurationChange() {
    State& s = *state_;
    if (!s.file || !s.engineStarted)
        return;
    const bool wasPlaying = s.playing;
    s.syncProgress();
    s.cancelTimer();
    s.stopEngine();
    s.setPlaying(false);
    if (wasPlaying && s.position.seconds() < s.duration)
        s.play();
}

void AudioPlayerModel::releaseEngineIfIdle() {
    State& s = *state_;
    s.idleRelease.reset();
    if (s.playing || !s.engineStarted)
        return;
    s.stopEngine();
}

} // namespace corvane
