#pragma once

#include "Support/Foundation/Date.h"

#include <QString>

#include <optional>

namespace corvane {

// The live recording, from the accepted start until its presentation ends.
struct RecordingState {
    std::optional<QString> callID; // none until the capture has started
    QString sourceName;
    std::optional<QString> appID; // none for a manual recording
    std::optional<QString> inputDevice;
    Date startedAt;

    bool operator==(const RecordingState&) const = default;
};

} // namespace corvane
