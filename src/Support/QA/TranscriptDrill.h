#pragma once

#include <QString>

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

    bool operator==(const TranscriptDrill&) const = default;
};

} // namespace corvane
