#pragma once

#include "Support/Foundation/Date.h"

#include <QString>

#include <optional>

namespace corvane {

// The moment after a stop, shown by the pill and the menu bar.
struct SavedMoment {
    enum class Outcome { finalizing, writingNotes, waitingForSetup };

    QString callID;
    QString sourceName;
    bool isManual = false;
    std::optional<QString> inputDevice;
    double duration = 0;
    Date stoppedAt;
    Outcome outcome = Outcome::finalizing;

    bool operator==(const SavedMoment&) const = default;
};

} // namespace corvane
