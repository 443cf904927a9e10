#pragma once

#include "Audio/LaneState.h"

namespace corvane {

// The reminder to tell the others in the call, offered when a recording starts.
enum class ConsentRow { offered, copied };

// The recording pill's extra row.
struct PillRow {
    enum class Kind { attention, countdown, consent, verification };

    Kind kind = Kind::verification;
    Lane lane = Lane::you;                    // attention
    LaneState::Attention attention;           // attention
    int seconds = 0;                          // countdown
    ConsentRow consent = ConsentRow::offered; // consent

    static PillRow attentionRow(Lane lane, LaneState::Attention attention) {
        return {Kind::attention, lane, std::move(attention), 0, ConsentRow::offered};
    }
    static PillRow countdown(int seconds) {
        return {Kind::countdown, Lane::you, {}, seconds, ConsentRow::offered};
    }
    static PillRow consentRow(ConsentRow row) { return {Kind::consent, Lane::you, {}, 0, row}; }
    static PillRow verification() { return {}; }

    // A row about the recording's health (a lane that needs attention, or call audio not heard
    // yet), which the health line shows.
    bool isHealth() const { return kind == Kind::attention || kind == Kind::verification; }

    bool operator==(const PillRow&) const = default;
};

} // namespace corvane
