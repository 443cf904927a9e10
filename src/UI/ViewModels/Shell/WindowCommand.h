#pragma once

#include "UI/ViewModels/Calls/CallWindowState.h"
#include "UI/ViewModels/Detail/CallDetailState.h"

#include <array>
#include <optional>

namespace corvane {

// The main-menu commands that act on the Calls window or its call detail.
enum class WindowCommand {
    importAudio,
    keyboardShortcuts,
    find,
    searchCalls,
    moveToTrash,
    showSummary,
    showTranscript,
    showActionItems,
    findNext,
    findPrevious,
    playPause,
    skipBack,
    skipForward,
    playbackSpeed,
    hear,
    playFromSelection,
    copySummary,
    share,
    copyTranscript,
    copyChecklist,
    markAll,
    revealInFinder,
    processAgain,
};

inline constexpr std::array<WindowCommand, 23> allWindowCommands{
    WindowCommand::importAudio,       WindowCommand::keyboardShortcuts, WindowCommand::find,
    WindowCommand::searchCalls,       WindowCommand::moveToTrash,       WindowCommand::showSummary,
    WindowCommand::showTranscript,    WindowCommand::showActionItems,   WindowCommand::findNext,
    WindowCommand::findPrevious,      WindowCommand::playPause,         WindowCommand::skipBack,
    WindowCommand::skipForward,       WindowCommand::playbackSpeed,     WindowCommand::hear,
    WindowCommand::playFromSelection, WindowCommand::copySummary,       WindowCommand::share,
    WindowCommand::copyTranscript,    WindowCommand::copyChecklist,     WindowCommand::markAll,
    WindowCommand::revealInFinder,    WindowCommand::processAgain,
};

// Whether the command is available, given what the focused Calls window (absent: none is
// focused) and the focused call detail publish. Detail commands never consult the window state.
bool isEnabled(WindowCommand command, const std::optional<CallWindowState>& window,
               const std::optional<CallDetailState>& detail);

} // namespace corvane
