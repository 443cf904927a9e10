#include "UI/ViewModels/Design/ProcessingStepsModel.h"

#include "Support/Foundation/Durations.h"
#include "Support/Foundation/L10n.h"

#include <algorithm>
#include <cmath>

namespace corvane {

ProcessingStepsModel::ProcessingStepsModel(QObject* parent) : QObject(parent) {}

QString ProcessingStepsModel::title(Step step) {
    switch (step) {
    case Step::recorded:
        return L10n::text("Recorded");
    case Step::transcribing:
        return L10n::text("Transcribing");
    case Step::writingNotes:
        return L10n::text("Writing notes");
    }
    return {};
}

ProcessingStepsModel::Step ProcessingStepsModel::current(CallStatus status,
                                                         const std::optional<LiveStage>& stage) {
    if (stage) {
        if (stage->label == QLatin1String("Writing notes and action items") ||
            stage->label == QLatin1String("Archiving audio"))
            return Step::writingNotes;
        if (stage->label == QLatin1String("Transcribing your side") ||
            stage->label == QLatin1String("Transcribing the call"))
            return Step::transcribing;
    }
    return status == CallStatus::summarizing ? Step::writingNotes : Step::transcribing;
}

ProcessingStepsModel::Indicator ProcessingStepsModel::indicator(Step step, Step currentStep,
                                                                const std::optional<LiveStage>& stage) {
    if (step < currentStep)
        return Indicator::done;
    if (step > currentStep)
        return Indicator::waiting;
    return fraction(stage) ? Indicator::progress : Indicator::spinner;
}

std::optional<double> ProcessingStepsModel::fraction(const std::optional<LiveStage>& stage) {
    // The tool's numbers can be anything: a non-finite one shows the indeterminate indicator.
    if (!stage || stage->indicator != LiveStage::Indicator::determinate || !stage->fraction ||
        !std::isfinite(*stage->fraction))
        return std::nullopt;
    return std::clamp(*stage->fraction, 0.0, 1.0);
}

QString ProcessingStepsModel::stageLine(const LiveStage& stage, Date now) {
    const double elapsed = secondsBetween(stage.since, now);
    return Durations::line(
        {L10n::text(stage.label), L10n::filled("%@ elapsed", {Durations::clock(elapsed)})});
}

QString ProcessingStepsModel::accessibleValue(Step step, Step currentStep,
                                              const std::optional<LiveStage>& stage) {
    if (step < currentStep)
        return L10n::text("Complete");
    if (step > currentStep)
        return L10n::text("Waiting");
    if (stage)
        return Durations::line({L10n::text("In progress"), L10n::text(stage->label)});
    return L10n::text("In progress");
}

void ProcessingStepsModel::set(CallStatus status, std::optional<LiveStage> stage) {
    if (status == status_ && stage == stage_)
        return;
    status_ = status;
    stage_ = std::move(stage);
    emit changed();
}

} // namespace corvane
