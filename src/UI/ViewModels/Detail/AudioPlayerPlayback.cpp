#include "UI/ViewModels/Detail/AudioPlayerPlayback.h"

namespace corvane {

AudioPlayerPlayback::AudioPlayerPlayback(AudioEngine& engine, AppPreferences& preferences,
                                         TimerScheduler& timers, QObject* parent)
    : DetailPlayback(parent), player_(engine, preferences, timers, this) {
    connect(&player_, &AudioPlayerModel::changed, this, &DetailPlayback::changed);
    connect(&player_.position(), &PlaybackPosition::secondsChanged, this, &DetailPlayback::positionChanged);
}

} // namespace corvane
