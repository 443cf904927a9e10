#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace corvane {

// A playback state put on the shown call's detail by the test harness: move the playhead, start
// playing, show a turn as hovered, stop following the playhead.
struct TranscriptDrill {
    std::optional<double> seek;
    bool play = false;
    std::optional<std::int64_t> hover;
    bool stopsFollowing = false;

    bool isEmpty() const { return !seek && !play && !hover && !stopsFollowing; }

    // "seek=12.5|none play=B hover=N|none stopsFollowing=B".
    QString description() const;

    // The form carried between the harness and the detail: "play" and "stopsFollowing" always,
    // "seek" and "hover" only when present.
    QVariantMap userInfo() const;
    // Values of another type than their field's count as missing; no map gives the empty drill.
    static TranscriptDrill fromUserInfo(const std::optional<QVariantMap>& info);

    bool operator==(const TranscriptDrill&) const = default;
};

} // namespace corvane
