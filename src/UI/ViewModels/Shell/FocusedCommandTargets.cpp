#include "UI/ViewModels/Shell/FocusedCommandTargets.h"

namespace corvane {

void FocusedCommandTargets::publishWindow(std::optional<CallWindowActions> actions) {
    window_ = std::move(actions);
    emit changed();
}

void FocusedCommandTargets::publishDetail(std::optional<CallDetailActions> actions) {
    detail_ = std::move(actions);
    emit changed();
}

void FocusedCommandTargets::setCallsWindowFocused(bool focused) {
    if (callsFocused_ == focused)
        return;
    callsFocused_ = focused;
    emit changed();
}

} // namespace corvane
