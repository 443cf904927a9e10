#include "Pipeline/CallCompletionTracker.h"

namespace corvane {

QString CallCompletionTracker::Completion::eventID() const {
    return QStringLiteral("completion|") + callID + QLatin1Char('|') + rawValue(status) + QLatin1Char('|') +
           processingRun.value_or(QStringLiteral("unidentified run"));
}

QList<CallCompletionTracker::Completion>
CallCompletionTracker::observe(const std::map<QString, Observation>& current) {
    QList<Completion> completions;
    // std::map walks the ids in ascending order, which is the order completions are announced in.
    for (const auto& [id, now] : current) {
        const auto before = previous.find(id);
        if (before == previous.end() || !isSettled(now.status))
            continue;
        const bool wasSettled = isSettled(before->second.status);
        const bool newRun = now.processingRun && now.processingRun != before->second.processingRun;
        if (!wasSettled || newRun)
            completions.append({id, now.status, now.processingRun});
    }
    previous = current;
    return completions;
}

} // namespace corvane
