#pragma once

#include "Store/CallSummaryExport.h"
#include "UI/ViewModels/Detail/AudioPlayerModel.h"
#include "UI/ViewModels/Detail/CallDetailState.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace corvane {

// Which recorded track the player lets the user hear: the player's own choice, so the menu binds it
// as it stands.
using PlaybackChannel = AudioPlayerModel::Channel;
inline constexpr auto allPlaybackChannels = AudioPlayerModel::allChannels;
// "Both", "Only You", "Only <source>", as the player words them.
QString title(PlaybackChannel channel, const QString& sourceName);

// What the focused call detail offers the main menu: its state, two bindings and its actions.
struct CallDetailActions {
    enum class FindDirection { next, previous };

    CallDetailState state;
    QString sourceName;
    std::optional<CallSummaryExport> share;
    std::function<float()> rate;
    std::function<void(float)> setRate;
    std::function<PlaybackChannel()> channel;
    std::function<void(PlaybackChannel)> setChannel;
    std::function<void()> showActionItems;
    std::function<void()> findInTranscript;
    std::function<void(FindDirection)> findMatch;
    std::function<void()> playPause;
    std::function<void()> skipBack;
    std::function<void()> skipForward;
    std::function<void()> playFromSelection;
    std::function<void()> copySummary;
    std::function<void()> copyTranscript;
    std::function<void()> copyChecklist;
    std::function<void(bool done)> markAll;
    std::function<void()> revealInFinder;
    std::function<void()> processAgain;
    std::function<void(const CallSummaryExport&)> shareSummary;
};

} // namespace corvane
