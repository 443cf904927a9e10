#pragma once

#include "Store/SearchScope.h"
#include "Support/QA/DetailTab.h"
#include "UI/ViewModels/Calls/CallWindowState.h"

#include <QPointer>
#include <QUndoStack>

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
    // The window's own steps, which the Edit menu's Undo and Redo take; null: none.
    QPointer<QUndoStack> undoStack;
    bool sidebarShown = true;
    std::function<void()> toggleSidebar;
};

} // namespace corvane
