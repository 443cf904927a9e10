#pragma once

#include "AppModel/PillRow.h"
#include "AppModel/RecordingState.h"
#include "AppModel/SavedMoment.h"
#include "Audio/LaneState.h"

#include <QString>

#include <optional>

namespace corvane {

// What the recording pill says, worked out from the recording, the saved moment, the extra row
// and the two meter lanes. Pure; the pill's widget draws it.
namespace RecordingPillContent {

struct Inputs {
    std::optional<RecordingState> recording;
    std::optional<SavedMoment> savedMoment;
    std::optional<PillRow> pillRow;
    LaneState you;
    LaneState call;
};

enum class Row { none, live, finalizing, saved };
Row row(const Inputs& inputs);

// The seconds the clock shows: the running time once capture started (0 before), the frozen
// duration after a stop.
double clockSeconds(const Inputs& inputs, Date now);

// "Waiting for setup", else "Writing notes…".
QString secondLine(const SavedMoment& moment);
// "Saved %@" with the spoken duration.
QString savedTitle(const SavedMoment& moment);
// The meter's call lane: "Computer" for a manual recording, else the source name.
QString callLabel(const Inputs& inputs);
// "You · <device>" (or "You · Microphone"), a line feed, "<call label> · call audio".
QString meterTooltip(const QString& laneLabel, const std::optional<QString>& inputDevice);
QString meterTooltip(const Inputs& inputs);

// The extra row's texts.
QString countdownText(int seconds);      // "Stopping in 00:30"
double drainFraction(int seconds);       // seconds / 60, within 0…1
QString consentText(ConsentRow consent); // "Let them know" or "Copied"

// What the lanes say in the spoken summary.
QString lanesDescription(const Inputs& inputs);
// What that description reads of the two lanes: equal keys, the same description (with the same row).
int lanesKey(const LaneState& you, const LaneState& call);
// The whole pill's spoken name.
QString accessibilityLabel(const Inputs& inputs, Date now);

} // namespace RecordingPillContent

} // namespace corvane
