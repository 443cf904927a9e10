#include "Support/App/Tip.h"

#include "Support/App/TipStore.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"

namespace corvane {

Tip::Tip(TipStore* store, QString id, QString title, std::optional<QString> message)
    : store_(store), id_(std::move(id)), title_(std::move(title)), message_(std::move(message)) {}

bool Tip::shouldShow() const {
    return store_ && store_->displayCount(id_) < maximumDisplayCount;
}

void Tip::markShown() {
    if (!store_)
        return;
    if (const auto saved = store_->markShown(id_); !saved)
        Log::error(QStringLiteral("tips: could not remember that ") + id_ + QStringLiteral(" showed: ") +
                   Log::value(saved.error()));
}

void Tip::dismiss() {
    if (!store_)
        return;
    if (const auto saved = store_->dismiss(id_, maximumDisplayCount); !saved)
        Log::error(QStringLiteral("tips: could not remember that ") + id_ + QStringLiteral(" was closed: ") +
                   Log::value(saved.error()));
}

FirstRecordingTip::FirstRecordingTip(TipStore* store)
    : Tip(store, QStringLiteral("FirstRecordingTip"),
          L10n::text("Control Center shows which apps are using audio capture."),
          L10n::text("The two meters show what Corvane receives.")) {}

TranscriptClickTip::TranscriptClickTip(TipStore* store)
    : Tip(store, QStringLiteral("TranscriptClickTip"), L10n::text("Click any line to hear it."),
          std::nullopt) {}

} // namespace corvane
