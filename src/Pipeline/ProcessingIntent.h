#pragma once

#include "Store/CallModels.h"
#include "Support/Setup/Failure.h"

#include <QStringList>

#include <optional>

namespace corvane {

// How a call is processed: resumed where it stopped, only its summary written again, or from the
// start (Process Again only).
enum class ProcessingIntent { resume, summarizeOnly, again };

namespace ProcessingIntents {

// "process <id>" and the intent's flags.
QStringList arguments(ProcessingIntent intent, const QString& callID);

// The retry of a failed or interrupted call: only the summary when a transcript exists and the
// summary step is what stopped it; otherwise resume. Never `again`.
ProcessingIntent retry(CallStatus status, std::optional<Failure::Kind> failure, bool hasTranscript);

} // namespace ProcessingIntents

} // namespace corvane
