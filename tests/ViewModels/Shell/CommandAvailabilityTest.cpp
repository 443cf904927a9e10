// Which menu commands the focused Calls window and call detail allow, the neighbour after a move
// to the Trash, the detail tab's raw values and the window request's equality.
#include "AppModel/WindowRequest.h"
#include "Support/QA/DetailTab.h"
#include "UI/ViewModels/Calls/TrashNeighbour.h"
#include "UI/ViewModels/Shell/WindowCommand.h"

#include <gtest/gtest.h>

#include <set>

using namespace corvane;
using C = WindowCommand;

namespace {
std::set<WindowCommand> enabled(const std::optional<CallWindowState>& window,
                                const std::optional<CallDetailState>& detail) {
    std::set<WindowCommand> on;
    for (WindowCommand command : allWindowCommands) {
        if (isEnabled(command, window, detail))
            on.insert(command);
    }
    return on;
}

const std::set<WindowCommand> always{C::importAudio, C::keyboardShortcuts};

std::set<WindowCommand> plus(std::set<WindowCommand> base, std::initializer_list<WindowCommand> more) {
    base.insert(more);
    return base;
}
} // namespace

TEST(CommandAvailability, EachStateEnablesExactlyItsRows) {
    const CallDetailState none{};
    const auto with = [](bool CallDetailState::*flag) {
        CallDetailState state;
        state.*flag = true;
        return state;
    };
    const std::set<WindowCommand> detailOnly =
        plus(always, {C::showSummary, C::showTranscript, C::revealInFinder});
    struct Case {
        const char* name;
        std::optional<CallWindowState> window;
        std::optional<CallDetailState> detail;
        std::set<WindowCommand> expected;
    };
    const Case cases[] = {
        {"nothing focused", std::nullopt, std::nullopt, always},
        {"window", CallWindowState{true, false}, std::nullopt, plus(always, {C::find, C::searchCalls})},
        {"trash without selection", CallWindowState{false, true}, std::nullopt,
         plus(always, {C::find, C::searchCalls, C::moveToTrash})},
        {"detail", std::nullopt, none, detailOnly},
        {"summary", std::nullopt, with(&CallDetailState::hasSummary),
         plus(detailOnly, {C::copySummary, C::share})},
        {"transcript", std::nullopt, with(&CallDetailState::hasTranscript),
         plus(detailOnly, {C::copyTranscript})},
        {"action items", std::nullopt, with(&CallDetailState::hasActionItems),
         plus(detailOnly, {C::showActionItems, C::copyChecklist, C::markAll})},
        {"audio", std::nullopt, with(&CallDetailState::hasAudio),
         plus(detailOnly, {C::playPause, C::skipBack, C::skipForward, C::playbackSpeed, C::hear})},
        {"transcript showing alone", std::nullopt, with(&CallDetailState::transcriptShowing), detailOnly},
        {"find bar", std::nullopt, with(&CallDetailState::findBarOpen),
         plus(detailOnly, {C::findNext, C::findPrevious})},
        {"process again", std::nullopt, with(&CallDetailState::canProcessAgain),
         plus(detailOnly, {C::processAgain})},
        {"audio and transcript showing", std::nullopt,
         CallDetailState{false, false, false, true, true, false, false},
         plus(detailOnly,
              {C::playPause, C::skipBack, C::skipForward, C::playbackSpeed, C::hear, C::playFromSelection})},
        // The detail's commands never look at the window state.
        {"detail with a window that cannot trash", CallWindowState{true, false},
         with(&CallDetailState::hasSummary),
         plus(detailOnly, {C::find, C::searchCalls, C::copySummary, C::share})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enabled(c.window, c.detail), c.expected) << c.name;
    EXPECT_EQ(allWindowCommands.size(), 23U);
    EXPECT_EQ(allWindowCommands.front(), C::importAudio);
    EXPECT_EQ(allWindowCommands.back(), C::processAgain);
}

TEST(CommandAvailability, TrashNeighbourIsTheOneAboveOrElseTheSecond) {
    const QStringList abc{"a", "b", "c"};
    EXPECT_EQ(TrashNeighbour::select("b", abc), "a");
    EXPECT_EQ(TrashNeighbour::select("a", abc), "b");
    EXPECT_EQ(TrashNeighbour::select("c", abc), "b");
    EXPECT_EQ(TrashNeighbour::select("a", {"a"}), std::nullopt);
    EXPECT_EQ(TrashNeighbour::select("x", {"a", "b"}), std::nullopt);
    EXPECT_EQ(TrashNeighbour::select("a", {}), std::nullopt);
    // The first match decides.
    EXPECT_EQ(TrashNeighbour::select("b", {"a", "b", "c", "b"}), "a");
    EXPECT_EQ(TrashNeighbour::select("a", {"a", "c", "a"}), "c");
}

TEST(CommandAvailability, DetailTabReadsOnlyItsExactRawValues) {
    EXPECT_EQ(rawValue(DetailTab::summary), "Summary");
    EXPECT_EQ(rawValue(DetailTab::transcript), "Transcript");
    EXPECT_EQ(fromRaw<DetailTab>("Summary"), DetailTab::summary);
    EXPECT_EQ(fromRaw<DetailTab>("Transcript"), DetailTab::transcript);
    for (const char* other : {"summary", "TRANSCRIPT", "", "Summary "})
        EXPECT_EQ(fromRaw<DetailTab>(other), std::nullopt) << other;
}

TEST(CommandAvailability, WindowRequestsCompareKindPayloadAndSerial) {
    using R = WindowRequest;
    const R noQuery{R::SearchCalls{std::nullopt, std::nullopt}, 3};
    EXPECT_EQ(noQuery, (R{R::SearchCalls{std::nullopt, std::nullopt}, 3}));
    // An empty query is not an absent one.
    EXPECT_NE(noQuery, (R{R::SearchCalls{std::nullopt, QString("")}, 3}));
    EXPECT_NE(noQuery, (R{R::SearchCalls{SearchScope::notes, std::nullopt}, 3}));
    EXPECT_NE(noQuery, (R{R::SearchCalls{std::nullopt, std::nullopt}, 4}));
    EXPECT_NE((R{R::ShowTab{DetailTab::summary}, 1}), (R{R::ShowTab{DetailTab::transcript}, 1}));
    EXPECT_EQ((R{R::ImportAudio{}, 2}), (R{R::ImportAudio{}, 2}));
    EXPECT_NE((R{R::ImportAudio{}, 2}), (R{R::KeyboardShortcuts{}, 2}));
    EXPECT_NE((R{R::PreviewCopiedNotice{}, 2}), (R{R::PreviewUndoNotice{}, 2}));
}
