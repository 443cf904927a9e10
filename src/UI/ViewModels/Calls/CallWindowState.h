#pragma once

namespace corvane {

// What the focused Calls window tells the main menu about its selection.
struct CallWindowState {
    bool hasSelection = false;
    bool canMoveToTrash = false; // decided by the window; the menu never looks at hasSelection for it

    bool operator==(const CallWindowState&) const = default;
};

} // namespace corvane
