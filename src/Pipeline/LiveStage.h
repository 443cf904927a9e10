#pragma once

#include "Support/Foundation/Date.h"

#include <QString>

#include <optional>

namespace corvane {

// The stage of a call's processing that the interface shows with an elapsed-time clock.
struct LiveStage {
    enum class Indicator { indeterminate, determinate };

    QString label;
    // When a stage with this label began; reporting the same label again does not move it.
    Date since;
    Indicator indicator = Indicator::indeterminate;
    // 0…1, meaningful only with a determinate indicator.
    std::optional<double> fraction;

    bool operator==(const LiveStage&) const = default;
};

} // namespace corvane
