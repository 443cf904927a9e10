#pragma once

#include "Support/Foundation/RawValue.h"

#include <QString>

namespace corvane {

// The two tracks of a recording.
enum class RecordedTrack { mic, system };

inline QString rawValue(RecordedTrack track) {
    return track == RecordedTrack::mic ? QStringLiteral("mic") : QStringLiteral("system");
}

template <> inline std::optional<RecordedTrack> fromRaw<RecordedTrack>(const QString& raw) {
    if (raw == QLatin1String("mic"))
        return RecordedTrack::mic;
    if (raw == QLatin1String("system"))
        return RecordedTrack::system;
    return std::nullopt;
}

// The track's file in its call folder: "mic.caf" or "system.caf".
inline QString fileName(RecordedTrack track) {
    return rawValue(track) + QStringLiteral(".caf");
}

} // namespace corvane
