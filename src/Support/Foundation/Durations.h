#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace corvane::Durations {

// Whole seconds of a number that may come from a file: not finite or negative is 0, and no more than
// 10^15 (far beyond any call), so that it always converts to an integer.
std::int64_t wholeSeconds(double seconds);

// A running clock: "07:05" below an hour, "1:02:05" from an hour on; not finite or negative is "00:00".
QString clock(double seconds);

// Abbreviated units, at most two, zeros left out: "45 sec", "2 min, 5 sec", "1 hr, 2 min".
// Absent or not finite is the empty text; negative counts as 0.
QString spoken(std::optional<double> seconds);

// Wide units: below a minute whole seconds ("45 seconds"), else hours and minutes ("1 hour, 2 minutes").
// Not finite or negative counts as 0.
QString approximate(double seconds);

// The present, non-empty parts joined with " · ", each isolated (OutsideText::isolated).
QString line(std::initializer_list<std::optional<QString>> parts);

} // namespace corvane::Durations
