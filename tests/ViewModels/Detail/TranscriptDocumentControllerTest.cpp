// The transcript document's decisions, driven without a widget: playhead, follow, hover, clicks,
// menu, copy, keys and the speaker commands.
#include "UI/ViewModels/Detail/TranscriptDocumentController.h"
#include "UI/ViewModels/Detail/PlaybackNarration.h"

#include <QAction>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

using Controller = TranscriptDocumentController;

CallTranscript::Segment segment(double start, QString speaker, QString text, QString track = "system") {
    return {start, start + 1, std::move(speaker), std::move(track), std::move(text)};
}

// Turns laid out one after another, each paragraph its text plus a line feed, after an optional
// disclosure of the given length.
void lay(Controller& controller, const CallTranscript& transcript, int offset = 0) {
    controller.configure(transcript, std::nullopt, 0);
    QList<Controller::Range> ranges;
    QList<bool> named;
    int position = offset;
    for (int i = 0; i < transcript.segments.size(); ++i) {
        const int length = int(transcript.segments[i].text.size()) + 1;
        ranges.append({position, length});
        position += length;
        named.append(i == 0 || transcript.segments[i].speaker != transcript.segments[i - 1].speaker);
    }
    controller.setLayout(ranges, named);
}

CallTranscript sample() {
    CallTranscript t;
    t.segments = {segment(0, "A", "zero"),  segment(2, "A", "one"),   segment(5, "A", "two"),
                  segment(9, "B", "three"), segment(12, "A", "four"), segment(3720, "Others", "late")};
    return t;
}

TEST(TranscriptDocumentController, PlayheadTurnBisectsAndFallsBackForUnsortedStarts) {
    struct Case {
        QList<double> starts;
        double t;
        int turn;
    } cases[] = {
        {{}, 5, 0},
        {{2, 4, 6}, 0, 0},       // before the first start
        {{2, 4, 6}, 4, 1},       // equal to a start
        {{2, 4, 4, 4, 6}, 4, 3}, // equal starts: the last wins
        {{2, 4, 6}, 100, 2},
        {{2, 4, 6}, std::nan(""), 0},
        {{0, 10, 5, 20}, 7, 2}, // unsorted: greatest start at or before t
        {{0, 10, 5, 5, 20}, 12, 1},
        {{0, 10, 5, 5, 20}, 6, 3}, // last of equal greatest starts, file order
        {{10, 5}, 1, 0},
    };
    for (const auto& c : cases) {
        const bool ascending = std::is_sorted(c.starts.begin(), c.starts.end());
        EXPECT_EQ(Controller::playheadTurn(c.starts, ascending, c.t), c.turn) << c.t;
    }
}

TEST(TranscriptDocumentController, UpdatePlayheadMovesOnTurnChangesAndScrollsOnlyWhileFollowing) {
    Controller controller;
    lay(controller, sample());
    EXPECT_FALSE(controller.updatePlayhead(3, true)) << "no audio, no playhead";
    EXPECT_FALSE(controller.playhead());
    controller.setAudioAvailable(true);

    auto step = controller.updatePlayhead(3, false);
    ASSERT_TRUE(step);
    EXPECT_TRUE(step->moved);
    EXPECT_EQ(step->turn, 1);
    EXPECT_FALSE(step->previous);
    EXPECT_FALSE(step->scroll);

    step = controller.updatePlayhead(3.5, false);
    EXPECT_FALSE(step->moved) << "a tick that keeps the turn";
    EXPECT_FALSE(step->scroll);

    step = controller.updatePlayhead(3.6, true);
    EXPECT_TRUE(step->scroll) << "following switched on while playing scrolls at once";
    EXPECT_FALSE(step->animated);
    step = controller.updatePlayhead(3.7, true);
    EXPECT_FALSE(step->scroll);

    step = controller.updatePlayhead(5, true);
    EXPECT_TRUE(step->moved);
    EXPECT_EQ(step->previous, 1);
    EXPECT_TRUE(step->scroll);
    EXPECT_TRUE(step->animated) << "following was already on";

    EXPECT_EQ(controller.setAudioAvailable(false), 2) << "losing audio clears the playhead";
    EXPECT_FALSE(controller.playhead());
    EXPECT_FALSE(controller.updatePlayhead(6, true));

    controller.setAudioAvailable(true);
    controller.updatePlayhead(9, false);
    EXPECT_TRUE(controller.configure(sample(), QString("note"), 0)) << "a new disclosure rebuilds";
    EXPECT_FALSE(controller.playhead());
    EXPECT_FALSE(controller.configure(sample(), QString("note"), 0));
    EXPECT_TRUE(controller.configure(sample(), QString("note"), 3)) << "a new scale rebuilds";
}

TEST(TranscriptDocumentController, FollowTargetKeepsTheMiddleThirdAndClamps) {
    const QRectF visible(0, 300, 800, 600); // thirds at 500 and 700
    struct Case {
        QRectF turn;
        double document;
        std::optional<double> target;
    } cases[] = {
        {{0, 550, 10, 100}, 5000, std::nullopt},
        {{0, 500, 10, 200}, 5000, std::nullopt}, // exactly on both third lines
        {{0, 499, 10, 100}, 5000, 499 - 240},
        {{0, 650, 10, 51}, 5000, 650 - 240},
        {{0, 4900, 10, 40}, 5000, 4400}, // near the end: the maximum
        {{0, 10, 10, 40}, 400, 0},       // shorter than the view
    };
    for (const auto& c : cases)
        EXPECT_EQ(Controller::followTarget(c.turn, visible, c.document), c.target) << c.turn.top();
    EXPECT_EQ(Controller::tintAlpha(false, false), 0.12);
    EXPECT_EQ(Controller::tintAlpha(true, false), 0.18);
    EXPECT_EQ(Controller::tintAlpha(true, true), 0.3);
    EXPECT_EQ(Controller::tintAlpha(false, true), 0.3);
}

TEST(TranscriptDocumentController, HoverFollowsThePointerUnlessForcedAndIgnoresIndexesOutOfRange) {
    Controller controller;
    lay(controller, sample());
    int changes = 0;
    QObject::connect(&controller, &Controller::hoverChanged, [&] { ++changes; });
    controller.pointerMoved(2);
    EXPECT_EQ(controller.hovered(), 2);
    controller.setForcedHover(4);
    EXPECT_EQ(controller.hovered(), 4);
    controller.pointerMoved(1);
    controller.pointerLeft();
    EXPECT_EQ(controller.hovered(), 4) << "forced hover beats the pointer";
    controller.setForcedHover(-3);
    EXPECT_FALSE(controller.hovered()) << "a negative index draws nothing";
    controller.setForcedHover(99);
    EXPECT_FALSE(controller.hovered());
    controller.setForcedHover(std::nullopt);
    controller.pointerMoved(5);
    EXPECT_EQ(controller.hovered(), 5);
    CallTranscript shorter;
    shorter.segments = {segment(0, "A", "x")};
    lay(controller, shorter);
    EXPECT_FALSE(controller.hovered()) << "kept across a rebuild with fewer turns, drawn nowhere";
    EXPECT_GE(changes, 4);
}

TEST(TranscriptDocumentController, ClickSeeksOnceAndADoubleClickRestores) {
    Controller controller;
    lay(controller, sample());
    const qint64 interval = 400;
    const Controller::Playback before{40, true, false};
    controller.setPlayback(before);

    auto click = [&](qint64 at, std::optional<int> turn, QPointF to = {10, 10}, bool emptyBefore = true,
                     bool emptyAfter = true) {
        auto outcome = controller.press({at, {10, 10}, emptyBefore, turn}, interval);
        return std::pair{outcome, controller.release(to, emptyAfter)};
    };

    EXPECT_FALSE(click(0, 3).second) << "without audio";
    controller.setAudioAvailable(true);
    // Cases each well apart in time, so none counts as a second click.
    struct Case {
        const char* name;
        QPointF to;
        bool emptyBefore, emptyAfter;
        std::optional<int> turn;
        std::optional<double> seek;
    } cases[] = {
        {"a click on a turn", {12, 12}, true, true, 3, 9},
        {"a drag of 4 px", {14, 10}, true, true, 3, std::nullopt},
        {"a click that clears a selection", {10, 10}, false, true, 3, std::nullopt},
        {"a click that selects", {10, 10}, true, false, 3, std::nullopt},
        {"no turn under the press", {10, 10}, true, true, std::nullopt, std::nullopt},
        {"a turn out of range", {10, 10}, true, true, 42, std::nullopt},
    };
    qint64 at = 10000;
    for (const auto& c : cases) {
        EXPECT_EQ(click(at, c.turn, c.to, c.emptyBefore, c.emptyAfter).second, c.seek) << c.name;
        at += 10000;
    }

    // Click-seek then double click within the interval: restore once.
    EXPECT_EQ(click(at, 1).second, 2);
    controller.setPlayback({2, true, true});
    auto [outcome, seek] = click(at + 150, 1);
    EXPECT_EQ(outcome.clickCount, 2);
    EXPECT_EQ(outcome.restore, before);
    EXPECT_FALSE(seek);
    auto [third, thirdSeek] = click(at + 300, 1);
    EXPECT_EQ(third.clickCount, 3);
    EXPECT_FALSE(third.restore) << "a triple click neither restores";
    EXPECT_FALSE(thirdSeek) << "nor seeks";

    // A slow double click only selects.
    at += 10000;
    EXPECT_TRUE(click(at, 1).second);
    auto slow = controller.press({at + 390, {10, 10}, true, 1}, interval);
    EXPECT_EQ(slow.clickCount, 2);
    EXPECT_TRUE(slow.restore) << "inside the interval still";
    at += 10000;
    EXPECT_TRUE(click(at, 1).second);
    EXPECT_FALSE(controller.press({at + 401, {10, 10}, true, 1}, interval).restore);
    // A double click without a click-seek before it restores nothing.
    at += 10000;
    controller.setAudioAvailable(false);
    click(at, 1);
    controller.setAudioAvailable(true);
    EXPECT_FALSE(controller.press({at + 100, {10, 10}, true, 1}, interval).restore);
}

TEST(TranscriptDocumentController, MenuEnablingPlayFromHereAndSelection) {
    Controller controller;
    lay(controller, sample(), 5);
    EXPECT_FALSE(controller.canPlayFromHere());
    EXPECT_FALSE(controller.canCopyWithSpeakerAndTime(true));
    EXPECT_TRUE(controller.canCopyWithSpeakerAndTime(false));
    controller.setContextTurn(2);
    EXPECT_FALSE(controller.canPlayFromHere()) << "without audio";
    EXPECT_TRUE(controller.canCopyWithSpeakerAndTime(true));
    controller.setAudioAvailable(true);
    EXPECT_TRUE(controller.canPlayFromHere());
    EXPECT_EQ(controller.playFromHere(), 5);
    controller.setContextTurn(17);
    EXPECT_FALSE(controller.canPlayFromHere()) << "an index out of range";
    EXPECT_FALSE(controller.playFromHere());
    EXPECT_FALSE(controller.playFromSelection(2)) << "inside the disclosure";
    EXPECT_EQ(controller.playFromSelection(5), 0);
    EXPECT_EQ(controller.playFromSelection(5 + 5 + 4 + 1), 5);
    EXPECT_FALSE(controller.playFromSelection(10000)) << "after the last turn";
}

TEST(TranscriptDocumentController, CopyWritesClockSpeakerAndTextPerTurn) {
    Controller controller;
    lay(controller, sample());
    const auto& r = controller.ranges();
    // From the middle of turn 2 into turn 4.
    EXPECT_EQ(controller.copyText(r[2].position + 1, r[4].position + 2),
              QString("[00:05] A: two\n\n[00:09] B: three\n\n[00:12] A: four"));
    EXPECT_EQ(controller.copyText(r[5].position, r[5].position + 1), QString("[1:02:00] Others: late"));
    EXPECT_FALSE(controller.copyText(0, 0)) << "no selection, no context turn";
    controller.setContextTurn(3);
    EXPECT_EQ(controller.copyText(0, 0), QString("[00:09] B: three"));
    CallTranscript formats;
    formats.segments = {segment(0, "%@", "%1 %@")};
    lay(controller, formats);
    EXPECT_EQ(controller.copyText(0, 1), QString("[00:00] %@: %1 %@")) << "user text is never a format";
}

TEST(TranscriptDocumentController, CollapseSeparatorsLeavesNoneTogetherOrAtAnEdge) {
    QAction a("a"), b("b"), s1, s2, s3, s4;
    for (auto* s : {&s1, &s2, &s3, &s4})
        s->setSeparator(true);
    EXPECT_EQ(Controller::collapseSeparators({&s1, &a, &s2, &s3, &b, &s4}), (QList<QAction*>{&a, &s2, &b}));
    EXPECT_EQ(Controller::collapseSeparators({&s1, &s2}), QList<QAction*>{});
    EXPECT_EQ(Controller::collapseSeparators({&a, &b}), (QList<QAction*>{&a, &b}));
}

TEST(TranscriptDocumentController, KeysCountEveryModifierCapsLockToo) {
    constexpr quint32 capsLock = 0x2, numLock = 0x10;
    struct Case {
        QString text;
        Qt::KeyboardModifiers modifiers;
        quint32 native;
        bool toggles, shows;
    } cases[] = {
        {" ", Qt::NoModifier, 0, true, false},
        {" ", Qt::NoModifier, numLock, true, false},
        {" ", Qt::ShiftModifier, 0, false, false},
        {" ", Qt::NoModifier, capsLock, false, false},
        {" ", Qt::ControlModifier, 0, false, false},
        {"?", Qt::ShiftModifier, 0, false, true},
        {"?", Qt::NoModifier, 0, false, true},
        {"?", Qt::ShiftModifier | Qt::ControlModifier, 0, false, false},
        {"?", Qt::ShiftModifier | Qt::AltModifier, 0, false, false},
        {"?", Qt::ShiftModifier, capsLock, false, false},
        {"/", Qt::NoModifier, 0, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Controller::togglesPlayback(c.text, c.modifiers, c.native), c.toggles)
            << c.text.toStdString();
        EXPECT_EQ(Controller::showsShortcuts(c.text, c.modifiers, c.native), c.shows) << c.text.toStdString();
    }
}

TEST(TranscriptDocumentController, SpeakerTurnSkipsOneSpeakersTurnsAndStopsAtTheEnds) {
    Controller controller;
    EXPECT_FALSE(controller.speakerTurn(Controller::Direction::next, std::nullopt));
    lay(controller, sample());
    const auto& r = controller.ranges();
    using D = Controller::Direction;
    EXPECT_EQ(controller.speakerTurn(D::next, std::nullopt), 0);
    EXPECT_EQ(controller.speakerTurn(D::previous, std::nullopt), 5);
    EXPECT_EQ(controller.speakerTurn(D::next, r[0].position), 3) << "skips A's second and third turns";
    EXPECT_EQ(controller.speakerTurn(D::next, r[2].position + 1), 3);
    EXPECT_EQ(controller.speakerTurn(D::previous, r[3].position), 0);
    EXPECT_EQ(controller.speakerTurn(D::next, r[5].position), std::nullopt) << "stops at the end";
    EXPECT_EQ(controller.speakerTurn(D::previous, r[0].position), std::nullopt);
    EXPECT_EQ(controller.speakerOf(5), QString("Others"));
}

TEST(TranscriptDocumentController, FindQueryRunsOnceWhenTheViewIsReady) {
    Controller controller;
    controller.takeFindQuery("");
    EXPECT_FALSE(controller.pendingFindQuery());
    controller.takeFindQuery("budget");
    EXPECT_FALSE(controller.runPendingFindIfReady(false, 800)) << "not in a window";
    EXPECT_FALSE(controller.runPendingFindIfReady(true, 0)) << "width 0";
    EXPECT_EQ(controller.runPendingFindIfReady(true, 800), QString("budget"));
    EXPECT_FALSE(controller.runPendingFindIfReady(true, 800));
    controller.takeFindQuery("budget");
    EXPECT_FALSE(controller.pendingFindQuery()) << "the same query runs once";
    controller.takeFindQuery("plan");
    controller.dropPendingFind();
    EXPECT_FALSE(controller.runPendingFindIfReady(true, 800)) << "dropped at teardown";

    RequestCounter counter(5);
    EXPECT_FALSE(counter.changed(5)) << "present at creation";
    EXPECT_TRUE(counter.changed(6));
    EXPECT_FALSE(counter.changed(6));
    EXPECT_TRUE(counter.changed(2)) << "any change, whatever the value";
}

TEST(PlaybackNarration, FillsSpeakerAndClocksInOnePass) {
    EXPECT_EQ(PlaybackNarration::positionValue(75, 3720, QString("Ana")),
              QString("01:15 of 1:02:00, Ana speaking"));
    EXPECT_EQ(PlaybackNarration::positionValue(75, 3720, std::nullopt), QString("01:15 of 1:02:00"));
    EXPECT_EQ(PlaybackNarration::positionValue(1, 2, QString("%@")), QString("00:01 of 00:02, %@ speaking"));
    const auto change = PlaybackNarration::speakerChange("%1 Bo");
    EXPECT_EQ(change.text, QString("%1 Bo speaking"));
    EXPECT_EQ(change.priority, Announcement::Priority::low);
}

} // namespace
