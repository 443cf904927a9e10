#include "UI/ViewModels/Detail/PlaybackNarration.h"

#include "Support/Foundation/Durations.h"
#include "Support/Foundation/L10n.h"

namespace corvane::PlaybackNarration {

Announcement speakerChange(const QString& name) {
    return {L10n::filled("%@ speaking", {name}), Announcement::Priority::low};
}

QString positionValue(double elapsed, double duration, const std::optional<QString>& speaker) {
    if (speaker)
        return L10n::filled("%@ of %@, %@ speaking",
                            {Durations::clock(elapsed), Durations::clock(duration), *speaker});
    return L10n::filled("%@ of %@", {Durations::clock(elapsed), Durations::clock(duration)});
}

} // namespace corvane::PlaybackNarration
