#include "Pipeline/ProcessingIntent.h"

namespace corvane::ProcessingIntents {

QStringList arguments(ProcessingIntent intent, const QString& callID) {
    QStringList result{QStringLiteral("process"), callID};
    switch (intent) {
    case ProcessingIntent::resume:
        result << QStringLiteral("--resume");
        break;
    case ProcessingIntent::summarizeOnly:
        result << QStringLiteral("--only") << QStringLiteral("summarize");
        break;
    case ProcessingIntent::again:
        break;
    }
    return result;
}

ProcessingIntent retry(CallStatus status, std::optional<Failure::Kind> failure, bool hasTranscript) {
    using Kind = Failure::Kind;
    const bool summaryStopped = status == CallStatus::summarizing || failure == Kind::claudeLogin ||
                                failure == Kind::claudeMissing || failure == Kind::claudeError;
    return hasTranscript && summaryStopped ? ProcessingIntent::summarizeOnly : ProcessingIntent::resume;
}

} // namespace corvane::ProcessingIntents
