#include "Support/App/CorvaneTips.h"

#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/Log.h"
#include "Support/QA/QAHooks.h"
#include "Support/QA/QAMode.h"

#include <QDir>

namespace corvane::CorvaneTips {

std::unique_ptr<TipStore> configure(std::optional<bool> qaMode) {
    const bool qa = qaMode.value_or(QAMode::isActive());
    const bool showsAll = qa && QAHooks::showsTips();
    const QString folder =
        qa ? CorvanePaths::home() + QStringLiteral("/tips") : CorvanePaths::applicationDataDirectory();
    if (showsAll)
        (void)QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder)) {
        Log::error(QStringLiteral("tips could not be configured: the folder ") + Log::value(folder) +
                   QStringLiteral(" could not be created"));
        return nullptr;
    }
    if (qa)
        Log::info(QStringLiteral("qa mode: tips are remembered in ") + Log::value(folder) +
                  QStringLiteral(", not in the owner's tip store"));
    if (showsAll)
        Log::info(QStringLiteral("qa hooks: the QA tip store was emptied and every tip shows regardless of "
                                 "what was shown before"));
    return std::make_unique<TipStore>(folder);
}

} // namespace corvane::CorvaneTips
