#pragma once

#include "UI/ViewModels/Detail/AudioPlayerModel.h"
#include "UI/ViewModels/Detail/DetailPlayback.h"

namespace corvane {

// The call detail's playback through its own audio player.
class AudioPlayerPlayback final : public DetailPlayback {
    Q_OBJECT

public:
    AudioPlayerPlayback(AudioEngine& engine, AppPreferences& preferences, TimerScheduler& timers,
                        QObject* parent = nullptr);

    AudioPlayerModel& player() { return player_; }

    bool hasFile() const override { return player_.hasFile(); }
    bool isPlaying() const override { return player_.isPlaying(); }
    double duration() const override { return player_.duration(); }
    double seconds() const override { return player_.position().seconds(); }
    std::optional<QString> error() const override { return player_.error(); }
    float rate() const override { return player_.rate(); }
    void setRate(float rate) override { player_.setRate(rate); }
    PlaybackChannel channel() const override { return player_.channel(); }
    void setChannel(PlaybackChannel channel) override { player_.setChannel(channel); }
    void load(const std::optional<CallAudioSource>& source) override { player_.load(source); }
    void togglePlayback() override { player_.togglePlayback(); }
    void pause() override { player_.pause(); }
    void stop() override { player_.stop(); }
    void seek(double seconds, bool andPlay) override { player_.seek(seconds, andPlay); }

private:
    AudioPlayerModel player_;
};

} // namespace corvane
