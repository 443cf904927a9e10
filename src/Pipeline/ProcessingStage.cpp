#include "Pipeline/ProcessingStage.h"

#include <array>
#include <utility>

namespace corvane::ProcessingStage {

std::optional<QString> label(const QString& line) {
    static const std::array<std::pair<QLatin1StringView, QLatin1StringView>, 4> rules{{
        {QLatin1StringView("Transcribing mic track"), QLatin1StringView("Transcribing your side")},
        {QLatin1StringView("Transcribing system track"), QLatin1StringView("Transcribing the call")},
        {QLatin1StringView("Summarizing with"), QLatin1StringView("Writing notes and action items")},
        {QLatin1StringView("Archiving audio"), QLatin1StringView("Archiving audio")},
    }};
    for (const auto& [prefix, stage] : rules)
        if (line.startsWith(prefix))
            return QString(stage);
    return std::nullopt;
}

} // namespace corvane::ProcessingStage
