#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "Store/CallAudioSource.h"

namespace corvane {

class AppPreferences;
class AudioEngine;
class TimerScheduler;

// The playback position, apart from the player so that its ten updates a second reach only the
// views that draw it (the playhead, the scrubber, the clock).
class PlaybackPosition : public QObject {
    Q_OBJECT
    Q_PROPERTY(double seconds READ seconds NOTIFY secondsChanged)

public:
    using QObject::QObject;
    double seconds() const { return seconds_; }
    void setSeconds(double seconds) {
        if (seconds == seconds_)
            return;
        seconds_ = seconds;
        emit secondsChanged(seconds_);
    }

signals:
    void secondsChanged(double seconds);

private:
    double seconds_ = 0;
};

// Plays one call's audio file in the call detail: play and pause, seeking, four rates with the
// pitch kept, and which side of the call is heard (channel 0 the microphone, channel 1 the call).
// Streams the file in 4-second buffers, two queued at a time, and gives the output device back
// 2 s after playback stops. Main thread only.
class AudioPlayerModel : public QObject {
    Q_OBJECT

public:
    enum class Channel { both, microphone, call };
    static inline constexpr std::array<Channel, 3> allChannels{Channel::both, Channel::microphone,
                                                               Channel::call};
    // "Both", "Only You", "Only <source>".
    static QString title(Channel channel, const QString& source);
    // The channel the next player starts with, for the rest of this run of the application.
    static Channel sessionChannel();
    // Only for tests: back to "both".
    static void resetSessionChannel();

    // Rewrites interleaved float frames for a channel choice; fewer than 2 channels are left as they are.
    static void route(float* samples, std::int64_t frames, int channels, Channel channel);

    AudioPlayerModel(AudioEngine& engine, AppPreferences& preferences, TimerScheduler& timers,
                     QObject* parent = nullptr);
    ~AudioPlayerModel() override;

    bool isPlaying() const;
    PlaybackPosition& position();
    const PlaybackPosition& position() const;
    double duration() const;
    unsigned channelCount() const;
    // Whether a file is open.
    bool hasFile() const;
    std::optional<QUrl> loadedUrl() const;
    std::optional<QString> error() const;
    float rate() const;
    void setRate(float rate);
    Channel channel() const;
    void setChannel(Channel channel);

    // Loading the open file again does nothing; none unloads.
    void load(const std::optional<QUrl>& url);
    // A call's audio: its archive, or its raw tracks read side by side. The same source again does nothing.
    void load(const std::optional<CallAudioSource>& source);
    void load(std::nullopt_t) { load(std::optional<CallAudioSource>()); }
    void togglePlayback();
    void pause();
    void stop();
    void seek(double seconds, bool andPlay);
    // The output device changed under a playing player.
    void recoverFromConfigurationChange();
    void releaseEngineIfIdle();

signals:
    // Anything but the position: playing, the file, duration, channels, error, rate, channel.
    void changed();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace corvane
