#include "UI/ViewModels/Settings/SettingsWindowController.h"

#include "Support/Config/ConfigWriteStatus.h"
#include "Support/Foundation/L10n.h"

namespace corvane {

SettingsWindowController::SettingsWindowController(SettingsState& state, ConfigWriteStatus* writes,
                                                   Services services, QObject* parent)
    : QObject(parent), state_(state), writes_(writes), services_(std::move(services)) {
    connect(&state_, &SettingsState::changed, this, &SettingsWindowController::bannerChanged);
    if (writes_)
        connect(writes_, &ConfigWriteStatus::errorChanged, this, &SettingsWindowController::bannerChanged);
}

std::optional<QString> SettingsWindowController::bannerError(const std::optional<QString>& stateError,
                                                             const std::optional<QString>& writeError,
                                                             const std::optional<QString>& configError) {
    if (stateError)
        return stateError;
    if (writeError)
        return writeError;
    return configError;
}

QString SettingsWindowController::shownError(const QString& error) {
    return L10n::text(error);
}

std::optional<QString> SettingsWindowController::bannerError() const {
    return bannerError(state_.error(), writes_ ? writes_->error() : std::nullopt,
                       services_.appConfigError ? services_.appConfigError() : std::nullopt);
}

void SettingsWindowController::shown() {
    const Services services = services_;
    state_.onSaved = [services](bool changesProcessing) {
        if (services.reloadConfig)
            services.reloadConfig();
        if (!changesProcessing)
            return;
        if (services.refreshSetup)
            services.refreshSetup(true);
        if (services.recoverAll)
            services.recoverAll();
    };
    state_.onTranscriptionChosen = [services] {
        if (services.downloadChosenModel)
            services.downloadChosenModel();
    };
    state_.load();
    if (services_.refreshSetup)
        services_.refreshSetup(true);
    state_.measureStorage();
    emit bannerChanged();
}

void SettingsWindowController::activated() {
    if (services_.refreshSetup)
        services_.refreshSetup(false);
}

void SettingsWindowController::focusChanged(std::optional<SettingsState::Draft> from,
                                            std::optional<SettingsState::Draft> /*to*/) {
    if (from)
        state_.commit(from);
}

void SettingsWindowController::closed() {
    using Draft = SettingsState::Draft;
    for (const Draft draft : {Draft::ownerName, Draft::vocabulary, Draft::serverURL, Draft::summaryModel,
                              Draft::summaryServerURL})
        state_.commit(draft);
}

} // namespace corvane
