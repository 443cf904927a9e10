#pragma once

#include "UI/ViewModels/Calls/CallWindowActions.h"
#include "UI/ViewModels/Detail/CallDetailActions.h"

#include <QObject>

#include <optional>

namespace corvane {

// The action records the Calls window and its call detail publish. The menu sees them only while
// the Calls window is the focused window. Main thread only.
class FocusedCommandTargets : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    std::optional<CallWindowActions> window() const { return callsFocused_ ? window_ : std::nullopt; }
    std::optional<CallDetailActions> detail() const { return callsFocused_ ? detail_ : std::nullopt; }

    void publishWindow(std::optional<CallWindowActions> actions);
    void publishDetail(std::optional<CallDetailActions> actions);
    void setCallsWindowFocused(bool focused);
    bool callsWindowFocused() const { return callsFocused_; }

signals:
    void changed();

private:
    std::optional<CallWindowActions> window_;
    std::optional<CallDetailActions> detail_;
    bool callsFocused_ = false;
};

} // namespace corvane
