#include "UI/ViewModels/CallDetailActions.h"

#include "Support/L10n.h"

namespace corvane {

QString title(PlaybackChannel channel, const QString& sourceName) {
    switch (channel) {
    case PlaybackChannel::both:
        return L10n::text("Both");
    case PlaybackChannel::microphone:
        return L10n::text("Only You");
    case PlaybackChannel::call:
        return L10n::filled("Only %@", {sourceName});
    }
    return {};
}

} // namespace corvane
