#include "UI/ViewModels/Detail/CallDetailActions.h"

namespace corvane {

QString title(PlaybackChannel channel, const QString& sourceName) {
    return AudioPlayerModel::title(channel, sourceName);
}

} // namespace corvane
