#include "UI/ViewModels/CallDetailActions.h"

namespace corvane {

QString title(PlaybackChannel channel, const QString& sourceName) {
    return AudioPlayerModel::title(channel, sourceName);
}

} // namespace corvane
