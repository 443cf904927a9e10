// The transcript tab offscreen: geometry of labels, text and bar, the playhead and its follow
// scroll over a long call, the bridge's counters and find, user scrolling and the context menu.
// Pictures of each main state go to <build>/snapshots.
#include "GeneratedTranscript.h"
#include "ViewTestSupport.h"

#include "Platform/Simulated/SimulatedDisplaySettings.h"
#include "Support/Desktop/Pasteboard.h"
#include "TestSupport.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/DisplayOptionsSource.h"
#include "UI/Detail/TranscriptBuilder.h"
#include "UI/Detail/TranscriptDocument.h"
#include "UI/Detail/TranscriptFindBar.h"
#include "UI/Detail/TranscriptTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

CallTranscript shortTranscript() {
    CallTranscript t;
    t.segments = {
        {0, 4, "Ana", "mic", "Thanks for joining. Let's go over the budget for next quarter first."},
        {4.5, 9, "Ana", "mic", "Then the hiring plan."},
        {9, 15, "Bartholomew Featherstonehaugh-Whittington", "system",
         "Sounds good. I have the numbers from finance, they came in this morning and look better than "
         "we feared."},
        {15, 20, "Others", "system", "Can everyone see the shared screen?"},
        {20, 26, "Ana", "mic", "Yes. Budget first, then."},
    };
    return t;
}

CallTranscript longTranscript(int segments = 2000) {
    return generatedTranscript(segments);
}

void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &up);
}

class TranscriptViewTest : public testing::Test {
protected:
    void SetUp() override { Design::overrideFontRatio(1.0); }
    void TearDown() override { Design::overrideFontRatio(std::nullopt); }

    TranscriptTextView::Inputs inputs(CallTranscript transcript = shortTranscript()) {
        TranscriptTextView::Inputs in;
        in.transcript = std::move(transcript);
        in.audioAvailable = true;
        in.disclosure = QString("The recording stopped early: the computer went to sleep.");
        in.setFollowing = [this](bool on) { following.append(on); };
        in.seek = [this](double t) { seeks.append(t); };
        in.restore = [this](double t) { restores.append(t); };
        in.findBarVisibilityChanged = [this](bool open) { findBar.append(open); };
        return in;
    }
    static void finishFollow(QObject* document) {
        for (auto* animation : document->findChildren<QPropertyAnimation*>())
            if (animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->duration());
    }
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    QList<bool> following;
    QList<double> seeks;
    QList<double> restores;
    QList<bool> findBar;
};

TEST_F(TranscriptViewTest, LabelsTextAndBarSitOnTheGutterLines) {
    for (auto scale : {TextScale::standard, TextScale::largest}) {
        auto in = inputs();
        in.scale = scale;
        ViewHarness<TranscriptTextView> h(in);
        h.view().resize(800, 600);
        settle();
        auto* doc = h.view().document();
        EXPECT_TRUE(h.names().contains("Transcript"));
        const auto& range = doc->controller().ranges()[0];
        QTextCursor at(doc->document());
        at.setPosition(range.position);
        const double inset = doc->horizontalInset();
        EXPECT_GT(inset, 0);
        EXPECT_NEAR(doc->cursorRect(at).left(), inset, 1.5) << "label at the inset";
        at.setPosition(range.position + 4); // after "Ana\t"
        EXPECT_NEAR(doc->cursorRect(at).left(), inset + doc->gutter(), 1.5) << "text at inset + gutter";
        const double k = scale.factor();
        EXPECT_GE(doc->gutter(), 96 * k);
        EXPECT_LE(doc->gutter(), 160 * k);
        EXPECT_TRUE(doc->toPlainText().contains("Ana\tThanks for joining")) << "readers get the label first";

        in.currentTime = 10;
        h.view().update(in);
        const auto bar = doc->playheadBar(2);
        ASSERT_TRUE(bar);
        EXPECT_DOUBLE_EQ(bar->left(), inset + doc->gutter() - 8);
        EXPECT_EQ(bar->width(), 3);
        EXPECT_GE(bar->height(), 18 * k);
        h.snapshot(scale == TextScale::standard ? "transcript-playing" : "transcript-playing-largest");

        in.forcedHover = 3;
        h.view().update(in);
        const auto stamp = doc->timestamp(3);
        ASSERT_TRUE(stamp);
        EXPECT_EQ(stamp->text, "00:15");
        const auto lineBounds = doc->textBounds(3);
        EXPECT_GT(stamp->origin.y(), lineBounds->top() + 15 * k) << "a named one-line turn: one line below";
        EXPECT_LE(stamp->origin.x() + 1, inset + doc->gutter() - 16 * k);
        h.snapshot(scale == TextScale::standard ? "transcript-hovered" : "transcript-hovered-largest");
    }
}

TEST_F(TranscriptViewTest, PlayheadTintsOnlyWithAudioAndFollowsTheBandOverALongCall) {
    auto in = inputs(longTranscript());
    in.audioAvailable = false;
    ViewHarness<TranscriptTextView> h(in);
    h.view().resize(800, 600);
    settle();
    auto* doc = h.view().document();
    auto* bar = doc->verticalScrollBar();
    in.currentTime = 3000;
    in.isPlaying = true;
    h.view().update(in);
    EXPECT_FALSE(doc->controller().playhead());
    EXPECT_EQ(bar->value(), 0) << "no audio, no follow";
    EXPECT_FALSE(doc->tint());

    in.audioAvailable = true;
    in.isPlaying = false;
    h.view().update(in);
    EXPECT_EQ(bar->value(), 0) << "following switched on while paused does not scroll";
    EXPECT_TRUE(doc->tint()) << "the tint";
    EXPECT_TRUE(doc->extraSelections().isEmpty()) << "the tint is painted, not a selection";

    in.isPlaying = true;
    h.view().update(in);
    const int turn = *doc->controller().playhead();
    auto bounds = doc->textBounds(turn)->translated(0, bar->value());
    const double h3 = doc->viewport()->height();
    EXPECT_NEAR(bar->value(), bounds.top() - 0.4 * h3, 1) << "switched on while playing: at once";

    // Step through: every turn change inside the middle third keeps the scroll value.
    int moves = 0, scrolls = 0;
    for (double t = 3000; t < 3300; t += 0.5) {
        const int before = bar->value();
        const auto previousTurn = doc->controller().playhead();
        const auto visibleBefore = QRectF(0, before, doc->viewport()->width(), h3);
        in.currentTime = t;
        h.view().update(in);
        if (doc->controller().playhead() == previousTurn)
            continue;
        ++moves;
        const auto now = doc->textBounds(*doc->controller().playhead())->translated(0, before);
        const auto target =
            TranscriptDocumentController::followTarget(now, visibleBefore, doc->document()->size().height());
        if (!target) {
            EXPECT_EQ(bar->value(), before);
        } else {
            ++scrolls;
            finishFollow(doc); // the follow motion runs its course
            EXPECT_NEAR(bar->value(), *target, 1);
        }
    }
    EXPECT_GT(moves, 20);
    EXPECT_GT(scrolls, 0);
    EXPECT_LT(scrolls, moves);

    in.currentTime = 1e9;
    h.view().update(in);
    finishFollow(doc);
    settle();
    EXPECT_NEAR(bar->value(), doc->document()->size().height() - h3, 1);
    EXPECT_EQ(bar->value(), bar->maximum()) << "near the end the target is the maximum";

    in.audioAvailable = false;
    h.view().update(in);
    EXPECT_FALSE(doc->controller().playhead());
    EXPECT_FALSE(doc->tint());
}

TEST_F(TranscriptViewTest, TintAlphaFollowsTheAppearance) {
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        ViewHarness<TranscriptTextView> h(inputs());
        setAppearance(appearance);
        h.view().resize(800, 600);
        auto in = inputs();
        in.currentTime = 16;
        h.view().update(in);
        settle();
        auto* doc = h.view().document();
        ASSERT_TRUE(doc->tint());
        EXPECT_NEAR(doc->tint()->alphaF(), appearance == Appearance::dark ? 0.18 : 0.12, 0.01);
        h.snapshot(appearance == Appearance::dark ? "transcript-dark" : "transcript-light");
        ASSERT_TRUE(doc->paintedTint());
        EXPECT_EQ(*doc->paintedTint(), *doc->tint());
        // The tint covers the playing turn's lines, from its label on, and nothing else.
        const auto lines = doc->tintRects(*doc->controller().playhead());
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_NEAR(lines.first().left(), doc->horizontalInset(), 1);
        EXPECT_TRUE(doc->playheadRect(doc->controller().playhead()).contains(lines.last().toRect()));
        EXPECT_TRUE(doc->tintRects(-1).isEmpty());
    }
}

TEST_F(TranscriptViewTest, ADisplayOptionChangeRetintsAtTheNextPaint) {
    SimulatedDisplaySettings desktop;
    DisplayOptionsSource source(desktop, DisplayOptions{});
    source.makeCurrent();
    ViewHarness<TranscriptTextView> h(inputs());
    h.view().resize(800, 600);
    auto in = inputs();
    in.currentTime = 16;
    h.view().update(in);
    auto* doc = h.view().document();
    ASSERT_TRUE(test::processEventsUntil([&] { return doc->paintedTint().has_value(); }));
    EXPECT_NEAR(doc->paintedTint()->alphaF(), 0.12, 0.01);
    desktop.setIncreasesContrast(true);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return doc->paintedTint() && std::abs(doc->paintedTint()->alphaF() - 0.3) < 0.01; }));
    h.snapshot("transcript-increased-contrast");
    desktop.setIncreasesContrast(false);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return doc->paintedTint() && std::abs(doc->paintedTint()->alphaF() - 0.12) < 0.01; }));
}

TEST_F(TranscriptViewTest, TheDocumentIsAReadOnlyTextWithPlayFromSelectionWhileAudioPlays) {
    auto in = inputs();
    in.audioAvailable = false;
    ViewHarness<TranscriptTextView> h(in);
    h.view().resize(800, 600);
    settle();
    auto* doc = h.view().document();
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(doc);
    ASSERT_TRUE(a11y);
    EXPECT_EQ(a11y->role(), QAccessible::EditableText) << "AT-SPI's text role";
    EXPECT_EQ(a11y->text(QAccessible::Name), "Transcript");
    EXPECT_TRUE(a11y->state().readOnly);
    EXPECT_TRUE(a11y->state().multiLine);

    // The text carries each named turn's speaker before its words, as the document does.
    QAccessibleTextInterface* text = a11y->textInterface();
    ASSERT_TRUE(text);
    const QString all = text->text(0, text->characterCount());
    EXPECT_EQ(all, doc->toPlainText());
    const qsizetype ana = all.indexOf("Ana\tThanks for joining.");
    const qsizetype other = all.indexOf("Others\tCan everyone see");
    EXPECT_GE(ana, 0);
    EXPECT_GT(other, ana);
    EXPECT_TRUE(all.contains("\n\tThen the hiring plan.")) << "an unnamed turn has no label";
    int start = -1, end = -1;
    const QString word = text->textAtOffset(int(ana) + 5, QAccessible::WordBoundary, &start, &end);
    EXPECT_EQ(word.trimmed(), "Thanks");
    text->setSelection(0, int(other), int(other) + 6);
    EXPECT_EQ(doc->textCursor().selectedText(), "Others");
    EXPECT_EQ(text->selectionCount(), 1);
    text->setSelection(0, -5, 1 << 30); // out of range: clamped, no crash
    EXPECT_EQ(text->selectionCount(), 1);

    QAccessibleActionInterface* actions = a11y->actionInterface();
    ASSERT_TRUE(actions);
    const QString play = "Play from Selection";
    EXPECT_FALSE(actions->actionNames().contains(play)) << "no audio, no action";
    actions->doAction(play);
    settle();
    EXPECT_TRUE(seeks.isEmpty());

    in.audioAvailable = true;
    h.view().update(in);
    ASSERT_TRUE(actions->actionNames().contains(play));
    EXPECT_EQ(actions->localizedActionName(play), play);
    text->setSelection(0, int(other) + 8, int(other) + 12); // inside "Can everyone see"
    actions->doAction(play);
    settle();
    EXPECT_EQ(seeks, QList<double>{15}) << "the selected turn's start";
}

TEST_F(TranscriptViewTest, CountersActOncePerChangeAndFindSelectsTheFirstMatch) {
    auto in = inputs();
    in.findRequest = 5;
    in.hideFindRequest = 3;
    ViewHarness<TranscriptTextView> h(in);
    h.view().resize(800, 600);
    settle();
    EXPECT_FALSE(h.view().isFindBarOpen()) << "counters present at creation act nothing";
    EXPECT_TRUE(findBar.isEmpty());

    in.findRequest = 6;
    h.view().update(in);
    EXPECT_FALSE(h.view().isFindBarOpen()) << "not inside the update";
    settle();
    EXPECT_TRUE(h.view().isFindBarOpen());
    EXPECT_EQ(findBar, QList<bool>{true});
    EXPECT_TRUE(h.names().contains("Find in transcript"));
    h.view().update(in);
    settle();
    EXPECT_EQ(findBar, QList<bool>{true}) << "the same counter again acts nothing";

    in.hideFindRequest = 4;
    h.view().update(in);
    settle();
    EXPECT_FALSE(h.view().isFindBarOpen());
    EXPECT_EQ(findBar, (QList<bool>{true, false}));

    in.findQuery = "budget";
    h.view().update(in);
    settle();
    ASSERT_TRUE(h.view().isFindBarOpen());
    EXPECT_EQ(h.view().findBar()->query(), "budget");
    EXPECT_EQ(h.view().matches().size(), 2);
    EXPECT_EQ(h.view().document()->textCursor().selectedText().toLower(), "budget");
    EXPECT_EQ(h.view().document()->textCursor().selectionStart(), h.view().matches()[0].selectionStart());
    h.snapshot("transcript-find");
    h.view().nextMatch();
    EXPECT_EQ(h.view().document()->textCursor().selectionStart(), h.view().matches()[1].selectionStart());
    h.view().nextMatch();
    EXPECT_EQ(h.view().document()->textCursor().selectionStart(), h.view().matches()[0].selectionStart())
        << "wraps around";
    const int before = int(findBar.size());
    h.view().update(in);
    settle();
    EXPECT_EQ(findBar.size(), before) << "the same query runs once";
}

// Typing finds as it goes and selects the first match; Return and Shift+Return step through them;
// text made anew (another scale) is searched again instead of keeping cursors into the old one.
TEST_F(TranscriptViewTest, TypingSelectsTheFirstMatchReturnStepsAndARebuildFindsAgain) {
    auto in = inputs();
    ViewHarness<TranscriptTextView> h(in);
    h.view().resize(800, 600);
    settle();
    in.findRequest = 1;
    h.view().update(in);
    settle();
    ASSERT_TRUE(h.view().isFindBarOpen());
    QLineEdit* field = h.view().findBar()->field();
    const auto count = [&] {
        for (QLabel* label : h.view().findBar()->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                return label->text();
        return QString();
    };
    const auto selected = [&] { return h.view().document()->textCursor().selectionStart(); };
    for (const QChar c : QString("budget"))
        press(field, Qt::Key_unknown, Qt::NoModifier, QString(c));
    ASSERT_EQ(h.view().matches().size(), 2);
    EXPECT_EQ(count(), "1 of 2") << "the first match is selected while typing";
    EXPECT_EQ(selected(), h.view().matches()[0].selectionStart());
    press(field, Qt::Key_Return);
    EXPECT_EQ(selected(), h.view().matches()[1].selectionStart());
    EXPECT_EQ(count(), "2 of 2");
    press(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(selected(), h.view().matches()[0].selectionStart()) << "Shift+Return goes back";
    EXPECT_EQ(count(), "1 of 2");

    in.scale = TextScale::largest;
    h.view().update(in);
    settle();
    ASSERT_EQ(h.view().matches().size(), 2);
    for (const QTextCursor& match : h.view().matches())
        EXPECT_EQ(match.selectedText().toLower(), "budget") << "found again in the new text";
    h.view().nextMatch();
    EXPECT_EQ(h.view().document()->textCursor().selectedText().toLower(), "budget");
}

// Alt+Down and Alt+Up move between speakers' turns and hand the speaker to be said.
TEST_F(TranscriptViewTest, TheSpeakerJumpHandsTheSpeakerToSay) {
    auto in = inputs();
    QStringList said;
    in.speakerJumped = [&](const QString& speaker) { said << speaker; };
    ViewHarness<TranscriptTextView> h(in);
    h.view().resize(800, 600);
    settle();
    QWidget* document = h.view().document();
    document->setFocus();
    press(document, Qt::Key_Down, Qt::AltModifier);
    press(document, Qt::Key_Down, Qt::AltModifier);
    press(document, Qt::Key_Up, Qt::AltModifier);
    ASSERT_EQ(said.size(), 3);
    EXPECT_NE(said[0], said[1]);
    EXPECT_EQ(said[2], said[0]);
}

TEST_F(TranscriptViewTest, AnEndlessTurnIsCutOnScreenWhileFindAndCopyReachAllOfIt) {
    // A transcription engine gone wrong: one turn of a megabyte, most of it one word.
    const QString endless = "start " + QString(1'000'000, QLatin1Char('w')) + " needle end";
    auto in = inputs();
    in.transcript.segments[2].text = endless;
    ViewHarness<TranscriptTextView> h(in);
    h.view().resize(800, 600);
    settle();
    QTextDocument* document = h.view().document()->document();
    document->documentLayout()->blockBoundingRect(document->lastBlock());
    const QTextBlock turn = document->findBlock(h.view().document()->controller().ranges()[2].position);
    EXPECT_TRUE(turn.text().endsWith(QChar(0x2026))) << "cut on screen";
    EXPECT_LT(turn.length(), 2000);
    EXPECT_LE(document->size().width(), 800) << "the word breaks inside the column";
    EXPECT_TRUE(document->toPlainText().contains("Can everyone see the shared screen?"))
        << "the next turn shows";

    in.findQuery = "needle";
    h.view().update(in);
    settle();
    ASSERT_EQ(h.view().matches().size(), 1) << "find reaches the part the cut leaves out";
    EXPECT_EQ(h.view().document()->textCursor().selectedText(), QString(QChar(0x2026)));

    h.view().document()->selectAll();
    h.view().document()->copy();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(endless)) << "Copy keeps the whole turn";
    EXPECT_FALSE(copied.contains(QString("w") + QChar(0x2026))) << "no cut in what is copied";
    EXPECT_TRUE(copied.contains("Then the hiring plan."));
}

TEST_F(TranscriptViewTest, AQueryGivenWhileHiddenRunsWhenShown) {
    auto in = inputs();
    in.visible = false;
    in.findQuery = "hiring";
    TranscriptTextView view(in);
    view.resize(800, 600);
    settle();
    EXPECT_TRUE(view.document()->controller().pendingFindQuery());
    view.show();
    in.visible = true;
    view.update(in);
    settle();
    EXPECT_FALSE(view.document()->controller().pendingFindQuery());
    EXPECT_EQ(view.document()->textCursor().selectedText(), "hiring");
}

// Made on the builder's worker, the text lands between two turns of the event loop: what waited
// for it (the playhead, a find, a newer size) is there when it lands, and it reads as the text made
// on the main thread does.
TEST_F(TranscriptViewTest, TheTextMadeOffTheMainThreadLandsWithWhatWaitedForIt) {
    auto in = inputs(longTranscript(300));
    in.currentTime = 30;
    in.findQuery = "hiring";
    in.scale = TextScale::large;
    TranscriptTextView here(in);
    here.resize(800, 600);
    const QString expected = here.document()->toPlainText();
    ASSERT_TRUE(here.document()->isBuilt()) << "without a builder the text is made at once";

    TranscriptBuilder builder;
    in.builder = &builder;
    in.scale = TextScale::standard;
    TranscriptTextView view(in);
    view.resize(800, 600);
    view.show();
    auto* doc = view.document();
    EXPECT_FALSE(doc->isBuilt()) << "only the event loop hands the text over";
    EXPECT_TRUE(doc->controller().pendingFindQuery()) << "the find waits for the text";
    in.scale = TextScale::large; // asked for while the first text is being made
    view.update(in);
    ASSERT_TRUE(processEventsUntil([&] { return doc->isBuilt(); }));
    EXPECT_EQ(doc->scale(), TextScale::large);
    EXPECT_EQ(doc->controller().turnCount(), 300);
    EXPECT_EQ(doc->toPlainText(), expected);
    EXPECT_EQ(doc->controller().playhead(), 5) << "the turn at 30 s, tinted once the text is there";
    ASSERT_TRUE(processEventsUntil([&] { return !doc->controller().pendingFindQuery(); }));
    settle();
    EXPECT_EQ(doc->textCursor().selectedText(), "hiring");

    // Find needs the text now: it waits for the one in the making rather than for the event loop.
    in.scale = TextScale::standard;
    view.update(in);
    EXPECT_FALSE(doc->isBuilt());
    view.findBar()->setQuery("budget");
    view.openFindBar();
    EXPECT_TRUE(doc->isBuilt());
    EXPECT_FALSE(view.matches().isEmpty());

    // A view that goes while its text is made drops it.
    in.scale = TextScale::largest;
    auto gone = std::make_unique<TranscriptTextView>(in);
    gone.reset();
    settle();
}

// Hidden, the tab makes no text until something reads it: a screen reader asking for it gets it.
TEST_F(TranscriptViewTest, AHiddenTranscriptIsMadeWhenAReaderAsksForIt) {
    auto in = inputs();
    in.visible = false;
    TranscriptTextView view(in);
    view.resize(800, 600);
    settle();
    auto* doc = view.document();
    EXPECT_FALSE(doc->isBuilt());
    EXPECT_TRUE(doc->toPlainText().isEmpty());
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(doc);
    ASSERT_TRUE(reader && reader->textInterface());
    EXPECT_GT(reader->textInterface()->characterCount(), 0);
    EXPECT_TRUE(doc->isBuilt());
    EXPECT_TRUE(reader->text(QAccessible::Value).contains("Ana\tThanks for joining"));
}

TEST_F(TranscriptViewTest, UserScrollStopsFollowingAndAClickSeekStartsIt) {
    auto in = inputs(longTranscript(200));
    ViewHarness<TranscriptTextView> h(in);
    h.view().resize(800, 600);
    settle();
    auto* doc = h.view().document();
    QWheelEvent wheel(QPointF(300, 300), doc->viewport()->mapToGlobal(QPointF(300, 300)), {}, QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(doc->viewport(), &wheel);
    EXPECT_EQ(following, QList<bool>{false});
    EXPECT_GT(doc->verticalScrollBar()->value(), 0);

    in.following = false;
    in.isPlaying = true;
    in.currentTime = 30;
    h.view().update(in);
    EXPECT_EQ(following, QList<bool>{false}) << "the playhead moving is no user scroll";

    // A click on a turn: following on, then seek.
    std::optional<QRectF> bounds;
    for (int i = 0; i < doc->controller().turnCount() && !bounds; ++i)
        if (auto b = doc->textBounds(i); b && b->top() > 50)
            bounds = b;
    ASSERT_TRUE(bounds);
    const QPoint point(int(bounds->left() + 20), int(bounds->top() + 5));
    const auto turn = doc->turnAt(point);
    ASSERT_TRUE(turn);
    QList<QString> order;
    in.setFollowing = [&](bool on) { order.append(on ? "following" : "not following"); };
    in.seek = [&](double) { order.append("seek"); };
    h.view().update(in);
    QMouseEvent press(QEvent::MouseButtonPress, point, doc->viewport()->mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, point, doc->viewport()->mapToGlobal(point),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(doc->viewport(), &press);
    QApplication::sendEvent(doc->viewport(), &release);
    EXPECT_EQ(order, (QList<QString>{"following", "seek"}));
}

TEST_F(TranscriptViewTest, HidingKeepsScrollAndSelection) {
    auto in = inputs(longTranscript(300));
    ViewHarness<TranscriptTextView> h(in);
    h.view().resize(800, 600);
    settle();
    auto* doc = h.view().document();
    doc->verticalScrollBar()->setValue(2000);
    QTextCursor selection(doc->document());
    selection.setPosition(5000);
    selection.setPosition(5010, QTextCursor::KeepAnchor);
    doc->setTextCursor(selection);
    doc->setFocus();
    in.visible = false;
    h.view().update(in);
    EXPECT_TRUE(doc->isVisible()) << "hidden after the update";
    settle();
    EXPECT_FALSE(doc->isVisible());
    EXPECT_FALSE(doc->hasFocus());
    in.visible = true;
    h.view().update(in);
    settle();
    EXPECT_TRUE(doc->isVisible());
    EXPECT_EQ(doc->verticalScrollBar()->value(), 2000);
    EXPECT_EQ(doc->textCursor().selectionStart(), 5000);
    EXPECT_EQ(doc->textCursor().selectionEnd(), 5010);
}

TEST_F(TranscriptViewTest, ANewTextSizePaletteOrTranscriptKeepsTheReadingPlace) {
    auto in = inputs(longTranscript(300));
    ViewHarness<TranscriptTextView> h(in);
    h.view().resize(800, 600);
    settle();
    auto* doc = h.view().document();
    doc->verticalScrollBar()->setValue(4000);
    settle();
    // Read once Qt has laid the text out to its end: until then a point between two turns may hit
    // the text's end.
    const auto topText = [&] {
        EXPECT_TRUE(
            processEventsUntil([&] { return doc->document()->lastBlock().layout()->lineCount() > 0; }));
        return doc->cursorForPosition(QPoint(0, 0)).block().text();
    };
    const QString reading = topText();
    ASSERT_FALSE(reading.isEmpty());

    in.scale = TextScale::largest;
    h.view().update(in);
    settle();
    EXPECT_GT(doc->verticalScrollBar()->value(), 0) << "not back at the top";
    EXPECT_EQ(topText(), reading) << "the line at the top stays there at the larger size";

    setAppearance(Appearance::dark);
    settle();
    EXPECT_EQ(topText(), reading) << "a new palette redraws in place";

    in.transcript.segments.append({9000, 9005, "Ana", "mic", "One more thing at the end."});
    h.view().update(in);
    settle();
    EXPECT_EQ(topText(), reading) << "a longer transcript keeps the place";
}

TEST_F(TranscriptViewTest, ContextMenuOrderAndEnabling) {
    ViewHarness<TranscriptTextView> h(inputs());
    h.view().resize(800, 600);
    settle();
    auto* doc = h.view().document();
    const auto bounds = *doc->textBounds(2);
    const QPoint onTurn(int(bounds.left() + 30), int(bounds.top() + 4));
    struct Case {
        QPoint point;
        bool playEnabled;
        bool copyWithEnabled;
    } cases[] = {{onTurn, true, true}, {QPoint(5, 5), false, false}};
    for (const auto& c : cases) {
        std::unique_ptr<QMenu> menu(doc->buildContextMenu(c.point));
        const auto actions = menu->actions();
        ASSERT_GE(actions.size(), 4);
        EXPECT_EQ(actions[0]->text(), "Play from Here");
        EXPECT_TRUE(actions[1]->text().contains("Copy"));
        EXPECT_EQ(actions[2]->text(), "Copy with Speaker and Time");
        EXPECT_TRUE(actions[3]->isSeparator());
        EXPECT_EQ(actions[0]->isEnabled(), c.playEnabled);
        EXPECT_EQ(actions[2]->isEnabled(), c.copyWithEnabled);
        EXPECT_FALSE(actions.last()->isSeparator());
        for (qsizetype i = 1; i < actions.size(); ++i)
            EXPECT_FALSE(actions[i]->isSeparator() && actions[i - 1]->isSeparator());
    }
    InProcessTextBoard board;
    Pasteboard::setGeneralBoard(&board);
    std::unique_ptr<QMenu> menu(doc->buildContextMenu(onTurn));
    int copies = 0;
    doc->copied = [&] { ++copies; };
    menu->actions()[2]->trigger();
    EXPECT_EQ(copies, 1);
    // QA mode (as the suite may run) copies to the private board instead.
    const QString copiedText = board.text().value_or(Pasteboard::privateBoard().text().value_or(""));
    Pasteboard::setGeneralBoard(nullptr);
    EXPECT_TRUE(copiedText.startsWith("[00:09] Bartholomew")) << copiedText.toStdString();
}

} // namespace
