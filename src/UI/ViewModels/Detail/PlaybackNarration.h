#pragma once

#include "AppModel/Announcement.h"

#include <QString>

#include <optional>

namespace corvane::PlaybackNarration {

// "Ana speaking", spoken quietly when the speaker at the playhead changes.
Announcement speakerChange(const QString& name);
// The scrubber's spoken value: "01:15 of 1:02:00, Ana speaking", or without a speaker "01:15 of 1:02:00".
QString positionValue(double elapsed, double duration, const std::optional<QString>& speaker);

} // namespace corvane::PlaybackNarration
