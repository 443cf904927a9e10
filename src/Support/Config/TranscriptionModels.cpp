#include "Support/Config/TranscriptionModels.h"

#include <algorithm>

namespace corvane::TranscriptionModels {

const QStringList& builtIn() {
    static const QStringList names{QStringLiteral("ggml-large-v3-turbo-q5_0.bin"),
                                   QStringLiteral("parakeet-tdt-0.6b-v3.q8_0.gguf")};
    return names;
}

QString defaultModel() {
    return builtIn().first();
}

QStringList choices(const QStringList& installed, const QString& selected) {
    QStringList kept;
    for (const auto& name : installed) {
        const bool modelFile = name.endsWith(QLatin1String(".bin")) || name.endsWith(QLatin1String(".gguf"));
        // The voice-activity model lies beside the others but transcribes nothing.
        if (modelFile && !name.contains(QLatin1String("silero")))
            kept.append(name);
    }
    // Plain text order (UTF-16 code units), not the locale.
    std::sort(kept.begin(), kept.end());
    kept.append(selected);

    QStringList result = builtIn();
    for (const auto& name : kept) {
        if (!result.contains(name))
            result.append(name);
    }
    return result;
}

} // namespace corvane::TranscriptionModels
