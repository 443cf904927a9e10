#include "UI/ViewModels/MenuBar/HeroState.h"

#include "AppModel.h"
#include "Pipeline/ProcessingCoordinator.h"

namespace corvane {

QString rawValue(HeroState state) {
    switch (state) {
    case HeroState::configUnreadable:
        return QStringLiteral("configUnreadable");
    case HeroState::setupIncomplete:
        return QStringLiteral("setupIncomplete");
    case HeroState::microphoneDenied:
        return QStringLiteral("microphoneDenied");
    case HeroState::starting:
        return QStringLiteral("starting");
    case HeroState::recording:
        return QStringLiteral("recording");
    case HeroState::stopping:
        return QStringLiteral("stopping");
    case HeroState::saved:
        return QStringLiteral("saved");
    case HeroState::callInProgress:
        return QStringLiteral("callInProgress");
    case HeroState::processing:
        return QStringLiteral("processing");
    case HeroState::listening:
        return QStringLiteral("listening");
    }
    return {};
}

namespace Hero {

HeroState resolve(const Facts& facts, bool setupComplete) {
    if (facts.recording)
        return facts.captureStarted ? HeroState::recording : HeroState::starting;
    if (facts.saved)
        return facts.finalizing ? HeroState::stopping : HeroState::saved;
    if (facts.configError)
        return HeroState::configUnreadable;
    if (!setupComplete)
        return HeroState::setupIncomplete;
    if (facts.microphoneDenied)
        return HeroState::microphoneDenied;
    if (facts.callInProgress)
        return HeroState::callInProgress;
    if (facts.processingCount > 0)
        return HeroState::processing;
    return HeroState::listening;
}

Facts facts(AppModel& model) {
    Facts f;
    const auto& recording = model.recording();
    f.recording = recording.has_value();
    f.captureStarted = recording && recording->callID.has_value();
    const auto& saved = model.savedMoment();
    f.saved = saved.has_value();
    f.finalizing = saved && saved->outcome == SavedMoment::Outcome::finalizing;
    f.configError = model.configError().has_value();
    const auto& reasons = model.processing().attentionReasons();
    f.microphoneDenied = reasons.contains(AttentionReason::of(AttentionReason::Kind::microphoneDenied));
    f.callInProgress = !model.callsInProgress().isEmpty();
    f.processingCount = model.processingCount();
    return f;
}

HeroState resolve(AppModel& model, bool setupComplete) {
    return resolve(facts(model), setupComplete);
}

} // namespace Hero

} // namespace corvane
