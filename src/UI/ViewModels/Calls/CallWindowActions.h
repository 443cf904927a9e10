#pragma once

#include "Store/SearchScope.h"
#include "Support/QA/DetailTab.h"
#include "UI/ViewModels/Calls/CallWindowState.h"

#include <functional>
#include <optional>

namespace corvane {

// What the focused Calls window offers the main menu.
struct CallWindowActions {
    CallWindowState state;
    std::function<void()> importAudio;
    std::function<void(std::optional<SearchScope> scope)> searchCalls;
    std::function<void()> showShortcuts;
    std::function<void(DetailTab tab)> showTab;
    std::function<void()> moveToTrash;
};

} // namespace corvane
