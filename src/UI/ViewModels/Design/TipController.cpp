#include "UI/ViewModels/Design/TipController.h"

#include "Support/App/Tip.h"
#include "Support/Foundation/L10n.h"

namespace corvane {

TipController::TipController(Tip& tip, QObject* parent)
    : QObject(parent), tip_(tip), visible_(tip.shouldShow()) {}

QString TipController::title() const {
    return tip_.title();
}

std::optional<QString> TipController::message() const {
    return tip_.message();
}

QString TipController::closeLabel() {
    return L10n::text("Close Tip");
}

void TipController::appeared() {
    if (!visible_ || counted_)
        return;
    counted_ = true;
    tip_.markShown();
}

void TipController::close() {
    if (!visible_)
        return;
    visible_ = false;
    tip_.dismiss();
    emit changed();
}

} // namespace corvane
