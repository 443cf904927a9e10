#include "UI/ViewModels/Shell/WindowCommand.h"

namespace corvane {

bool isEnabled(WindowCommand command, const std::optional<CallWindowState>& window,
               const std::optional<CallDetailState>& detail) {
    const auto flag = [&detail](bool CallDetailState::*field) { return detail && (*detail).*field; };
    switch (command) {
    case WindowCommand::importAudio:
    case WindowCommand::keyboardShortcuts:
        return true;
    case WindowCommand::find:
    case WindowCommand::searchCalls:
        return window.has_value();
    case WindowCommand::moveToTrash:
        return window && window->canMoveToTrash;
    case WindowCommand::showSummary:
    case WindowCommand::showTranscript:
    case WindowCommand::revealInFinder:
        return detail.has_value();
    case WindowCommand::showActionItems:
    case WindowCommand::copyChecklist:
    case WindowCommand::markAll:
        return flag(&CallDetailState::hasActionItems);
    case WindowCommand::findNext:
    case WindowCommand::findPrevious:
        return flag(&CallDetailState::findBarOpen);
    case WindowCommand::playPause:
    case WindowCommand::skipBack:
    case WindowCommand::skipForward:
    case WindowCommand::playbackSpeed:
    case WindowCommand::hear:
        return flag(&CallDetailState::hasAudio);
    case WindowCommand::playFromSelection:
        return flag(&CallDetailState::hasAudio) && flag(&CallDetailState::transcriptShowing);
    case WindowCommand::copySummary:
    case WindowCommand::share:
        return flag(&CallDetailState::hasSummary);
    case WindowCommand::copyTranscript:
        return flag(&CallDetailState::hasTranscript);
    case WindowCommand::processAgain:
        return flag(&CallDetailState::canProcessAgain);
    }
    return false;
}

} // namespace corvane
