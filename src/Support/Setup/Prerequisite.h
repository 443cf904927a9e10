#pragma once

#include <QString>

#include <optional>

namespace corvane {

// What a waiting call waits for.
enum class Prerequisite { engine, model, summaryAccount };

// "model" and "summary-account"; anything else names the transcription engine.
Prerequisite fromWaitingFor(const std::optional<QString>& waitingFor);

} // namespace corvane
