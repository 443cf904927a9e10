#include "UI/ViewModels/Design/FailureBlockModel.h"

#include "Support/Desktop/Announcements.h"
#include "Support/Foundation/L10n.h"

#include <algorithm>
#include <cmath>

namespace corvane {

FailureBlockModel::FailureBlockModel(Failure failure, std::optional<QString> detail,
                                     std::function<void()> transcriptAvailable, Perform perform,
                                     QObject* parent)
    : QObject(parent), failure_(std::move(failure)), detail_(std::move(detail)),
      transcriptAvailable_(std::move(transcriptAvailable)), perform_(std::move(perform)),
      plan_(plan(failure_, detail_, static_cast<bool>(transcriptAvailable_))) {}

std::optional<double> FailureBlockModel::barValue(std::optional<double> progress) {
    if (!progress || !std::isfinite(*progress))
        return std::nullopt;
    return std::clamp(*progress, 0.0, 1.0);
}

FailureBlockModel::Plan FailureBlockModel::plan(const Failure& failure, const std::optional<QString>& detail,
                                                bool transcriptAvailable) {
    Plan plan;
    switch (failure.severity) {
    case Failure::Severity::failed:
        plan.mark = Mark::attention;
        break;
    case Failure::Severity::waiting:
        plan.mark = Mark::paused;
        break;
    case Failure::Severity::notFinished:
        plan.mark = Mark::exclamation;
        break;
    }
    plan.title = failure.title;
    plan.explanation = failure.explanation;
    plan.detail = detail.value_or(QString());
    using Kind = Failure::Action::Kind;
    plan.showsProgress = failure.primary && (failure.primary->kind == Kind::pauseDownload ||
                                             failure.primary->kind == Kind::resumeDownload);
    if (plan.showsProgress)
        plan.progress = barValue(failure.progress);
    if (failure.primary)
        plan.buttons.append({failure.primary->title(), ButtonStyle::prominent, failure.primary});
    if (const auto& secondary = failure.secondary) {
        const ButtonStyle style = secondary->kind == Kind::showLog       ? ButtonStyle::link
                                  : secondary->kind == Kind::moveToTrash ? ButtonStyle::destructive
                                                                         : ButtonStyle::bordered;
        plan.buttons.append({secondary->title(), style, secondary});
    }
    if (transcriptAvailable)
        plan.buttons.append({L10n::text("Transcript is available"), ButtonStyle::link, std::nullopt});
    return plan;
}

std::optional<QString> FailureBlockModel::announcement(const Failure& failure, bool applicationActive) {
    if (!applicationActive || failure.severity != Failure::Severity::failed)
        return std::nullopt;
    if (failure.explanation.isEmpty())
        return failure.title;
    return failure.title + QStringLiteral(". ") + failure.explanation;
}

void FailureBlockModel::setFailure(Failure failure) {
    if (failure == failure_)
        return;
    failure_ = std::move(failure);
    plan_ = plan(failure_, detail_, static_cast<bool>(transcriptAvailable_));
    emit changed();
}

void FailureBlockModel::trigger(const Button& button) const {
    if (button.action) {
        if (perform_)
            perform_(*button.action);
    } else if (transcriptAvailable_) {
        transcriptAvailable_();
    }
}

void FailureBlockModel::shown(bool applicationActive) {
    // Only the first time the block comes on screen; a later change of the failure is not spoken.
    if (std::exchange(announced_, true))
        return;
    if (const auto sentence = announcement(failure_, applicationActive))
        Announcements::post(*sentence, Announcements::highPriority);
}

} // namespace corvane
