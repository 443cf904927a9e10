#include "UI/ViewModels/Design/HealthLineModel.h"

#include "AppModel/Surfaces.h"
#include "Support/Desktop/SystemSettings.h"
#include "Support/Foundation/L10n.h"

#include <QPointer>

namespace corvane {

HealthLineModel::HealthLineModel(PillRow row, Actions actions, QObject* parent)
    : QObject(parent), row_(std::move(row)), actions_(std::move(actions)) {}

HealthLineModel::Actions HealthLineModel::actionsOver(AppModel& model) {
    Actions actions;
    actions.openSetup = [guarded = QPointer<AppModel>(&model)] {
        if (guarded)
            guarded->open(AppWindow::setup);
    };
    actions.openMicrophoneSettings = [] { SystemSettings::open(SettingsPane::microphone); };
    return actions;
}

namespace {
QString attentionMessage(const PillRow& row) {
    switch (row.attention.kind()) {
    case LaneState::Attention::Kind::captureError:
        return row.attention.message();
    case LaneState::Attention::Kind::microphoneDenied:
        return L10n::text("Microphone access is off");
    case LaneState::Attention::Kind::none:
        return {};
    }
    return {};
}
} // namespace

QString HealthLineModel::shortMessage(const PillRow& row) {
    switch (row.kind) {
    case PillRow::Kind::attention:
        return attentionMessage(row);
    case PillRow::Kind::verification:
        return L10n::text("Verify call audio");
    case PillRow::Kind::countdown:
    case PillRow::Kind::consent:
        return {};
    }
    return {};
}

QString HealthLineModel::longMessage(const PillRow& row) {
    if (row.kind == PillRow::Kind::verification)
        return L10n::text("Call audio has not been verified. If others have spoken, check setup.");
    return shortMessage(row);
}

bool HealthLineModel::opensMicrophoneSettings(const PillRow& row) {
    return row.kind == PillRow::Kind::attention &&
           row.attention.kind() == LaneState::Attention::Kind::microphoneDenied;
}

QString HealthLineModel::actionTitle(const PillRow& row) {
    return opensMicrophoneSettings(row) ? L10n::text("Fix…") : L10n::text("Check Setup…");
}

void HealthLineModel::setRow(PillRow row) {
    if (row == row_)
        return;
    row_ = std::move(row);
    emit changed();
}

void HealthLineModel::trigger() const {
    const auto& action = opensMicrophoneSettings(row_) ? actions_.openMicrophoneSettings : actions_.openSetup;
    if (action)
        action();
}

} // namespace corvane
