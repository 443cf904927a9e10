// The Calls window's content offscreen over a real application model and a fixture home: what it
// shows and what a screen reader reads in its main states, each saved as a PNG under the build tree.
#include "UI/Calls/CallsWindow.h"
#include "CallsHomeHarness.h"
#include "UI/ManualMotion.h"
#include "ViewTestSupport.h"

#include "Platform/Simulated/SimUndoStack.h"
#include "Store/CallStore.h"
#include "Support/Foundation/OutsideText.h"
#include "Support/Foundation/Timestamps.h"
#include "UI/Calls/CallRowDelegate.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/FailureBlock.h"
#include "UI/Design/TextRole.h"
#include "UI/Panels/MotionEffect.h"
#include "UI/ViewModels/Calls/CallRowText.h"
#include "UI/ViewModels/Calls/CallsListModel.h"
#include "UI/ViewModels/Calls/CallsWindowController.h"
#include "UI/ViewModels/Design/TransientNoticeController.h"
#include "UI/ViewModels/Shell/FocusedCommandTargets.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>

using namespace corvane;
using namespace corvane::test;

namespace {

class CallsWindowTest : public CallsHomeHarness {
protected:
    void TearDown() override {
        view.reset();
        controller.reset();
        list.reset();
        CallsHomeHarness::TearDown();
    }
    void write(const QString& id, const QString& status, const QString& startedAt, const QString& title,
               const QString& extra = {}) {
        writeCall(id, status, startedAt, title, extra);
    }
    void threeCalls() {
        write("a", "done", "2026-03-14T09:00:00Z", "Standup with the platform team");
        write("b", "transcribing", "2026-03-13T15:30:00Z", "Hiring plan");
        write("c", "done", "2026-03-12T10:00:00Z", "Budget review");
        ASSERT_TRUE(writeFile(
            home() + "/calls/c/summary.json",
            R"({"title":"Budget review","overview":"We went through the Q2 budget and the résumé pile.",)"
            R"("participants":[],"notes":[],"decisions":[],"actionItems":[],"openQuestions":[]})"));
    }
    void open(std::optional<TextScale> scale = std::nullopt) {
        if (scale)
            preferences.setTextScale(scale->factor());
        startModel();
        reload();
        CallsListModel::Context context = CallsListModel::contextOf(*model);
        context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        context.zone = QTimeZone::utc();
        list = std::make_unique<CallsListModel>(model->store(), clock, clock, context);
        list->follow(*model);
        controller = std::make_unique<CallsWindowController>(*model, clock, &undo);
        view = std::make_unique<ViewHarness<CallsWindow>>(*controller, *list, preferences, clock, &targets);
        window().resize(900, 560);
        ViewHarness<CallsWindow>::settle();
    }
    void type(const QString& query) {
        window().searchField()->setText(query);
        waitForSearch(query);
        ViewHarness<CallsWindow>::settle();
    }
    CallsWindow& window() { return view->view(); }
    static void press(QWidget* target, int key, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &up);
    }
    QStringList rows(int role = Qt::AccessibleTextRole) {
        QStringList out;
        for (int row = 0; row < list->rowCount(); ++row)
            out << list->data(list->index(row), role).toString();
        return out;
    }
    bool visibleText(const QString& text) {
        for (QLabel* label : window().findChildren<QLabel*>())
            if (label->isVisibleTo(&window()) && label->text() == text)
                return true;
        return false;
    }
    void snapshot(const QString& name) { EXPECT_FALSE(view->snapshot(name).isEmpty()) << name.toStdString(); }

    SimUndoStack undo;
    FocusedCommandTargets targets;
    std::unique_ptr<CallsListModel> list;
    std::unique_ptr<CallsWindowController> controller;
    std::unique_ptr<ViewHarness<CallsWindow>> view;
};

TEST_F(CallsWindowTest, AnEmptyHomeOffersTheImport) {
    open();
    EXPECT_TRUE(visibleText("No calls yet"));
    EXPECT_TRUE(visibleText("Join a Slack huddle and Corvane will offer to take notes."));
    EXPECT_TRUE(visibleText("Select a call"));
    const QStringList names = view->names();
    for (const char* name : {"Search", "All", "Titles", "Notes", "Transcripts", "Import Audio…"})
        EXPECT_TRUE(names.contains(name)) << name << "\n" << view->describe().toStdString();
    EXPECT_EQ(window().searchField()->placeholderText(), "Search");
    snapshot("calls-empty");
    setAppearance(Appearance::dark);
    snapshot("calls-empty-dark");
}

TEST_F(CallsWindowTest, ThreeCallsOverThreeDaysThenASearch) {
    threeCalls();
    clock.setNow(*Timestamps::date("2026-03-14T18:00:00Z"));
    open();
    EXPECT_EQ(rows(Qt::DisplayRole), (QStringList{"Today", "Standup with the platform team", "Yesterday",
                                                  "Hiring plan", "Thursday", "Budget review"}));
    EXPECT_TRUE(rows()[5].startsWith("Budget review, 10:00"));
    EXPECT_TRUE(rows()[5].endsWith(", We went through the Q2 budget and the résumé pile."))
        << rows()[5].toStdString();
    EXPECT_EQ(list->data(list->index(3), Qt::AccessibleDescriptionRole).toString(), "Not finished")
        << "transcribing, but nothing runs it";
    EXPECT_TRUE(view->names().contains("Calls"));
    EXPECT_EQ(window().focusWidget(), window().listView()) << "the window opens on its list";
    EXPECT_FALSE(targets.window()) << "published, shown only while the window is focused";
    snapshot("calls-three");

    // Selecting a row selects the call and shows the detail's place; the state enables the menu.
    window().listView()->setCurrentIndex(list->index(5));
    EXPECT_EQ(model->selectedCallID(), "c");
    EXPECT_FALSE(visibleText("Select a call"));
    // Keyboard movement passes over the day headers; "?" in the search field stays text.
    window().listView()->setFocus();
    press(window().listView(), Qt::Key_Up);
    EXPECT_EQ(model->selectedCallID(), "b");
    press(window().listView(), Qt::Key_Up);
    EXPECT_EQ(model->selectedCallID(), "a");
    press(window().listView(), Qt::Key_Down);
    press(window().listView(), Qt::Key_Down);
    EXPECT_EQ(model->selectedCallID(), "c");
    press(window().listView(), Qt::Key_Home);
    EXPECT_EQ(model->selectedCallID(), "a") << "Home: the first call, not its day's header";
    press(window().listView(), Qt::Key_End);
    EXPECT_EQ(model->selectedCallID(), "c");
    // "?" in the list opens the shortcuts sheet, once however often it is asked.
    press(window().listView(), Qt::Key_Question, "?");
    press(window().listView(), Qt::Key_Question, "?");
    ASSERT_TRUE(window().shortcutsSheet());
    EXPECT_EQ(window().findChildren<KeyboardShortcutsSheet*>().size(), 1);
    EXPECT_EQ(window().shortcutsSheet()->keyLabels().size(), 27);
    window().shortcutsSheet()->done(QDialog::Accepted);
    ViewHarness<CallsWindow>::settle();
    EXPECT_FALSE(window().shortcutsSheet()) << "Done ends the sheet";
    press(window().searchField(), Qt::Key_Question, "?");
    EXPECT_EQ(window().searchField()->text(), "?");
    window().searchField()->clear();
    waitForSearch("");
    targets.setCallsWindowFocused(true);
    ASSERT_TRUE(targets.window());
    EXPECT_TRUE(targets.window()->state.canMoveToTrash);
    // "Move to Trash" offers "Undo" in the detail's notice; the notice's Undo brings the call back.
    controller->moveToTrash("c");
    ASSERT_TRUE(window().notices().message());
    EXPECT_EQ(window().notices().message()->text, "Moved to Trash");
    EXPECT_EQ(model->selectedCallID(), "b");
    window().notices().runAction();
    EXPECT_EQ(model->selectedCallID(), "c");
    reload();
    ViewHarness<CallsWindow>::settle();
    EXPECT_EQ(list->callIDs(), (QStringList{"a", "b", "c"}));
    snapshot("calls-three-selected");
    setAppearance(Appearance::dark);
    snapshot("calls-three-selected-dark");

    type("resume");
    EXPECT_EQ(rows(Qt::DisplayRole), (QStringList{"Thursday", "Budget review"}));
    EXPECT_EQ(list->data(list->index(0), CallsListModel::HeaderCountRole).toString(), "1 call");
    EXPECT_EQ(rows()[0], "Thursday, 1 matching call");
    snapshot("calls-search-match");

    type("zebra");
    EXPECT_TRUE(visibleText("No Matches"));
    EXPECT_TRUE(visibleText(QString::fromUtf8("Nothing mentions “zebra”.")));
    EXPECT_FALSE(window().findChild<QPushButton*>()->isVisibleTo(&window()) &&
                 window().findChild<QPushButton*>()->text() == "Import Audio…");
    snapshot("calls-search-none");
}

TEST_F(CallsWindowTest, LongTitlesLargeTextAndANarrowSidebar) {
    write("a", "done", "2026-03-14T09:00:00Z",
          "A very long title for a call that goes on and on about the quarterly planning of everything",
          R"(,"endedBy":"sleep")");
    write("b", "recording", "2026-03-14T08:00:00Z", "Live one");
    clock.setNow(*Timestamps::date("2026-03-14T18:00:00Z"));
    open(TextScale::largest);
    EXPECT_EQ(Design::scale(window().listView()), TextScale::larger) << "the sidebar stops at larger";
    const CallRowText text = list->data(list->index(1), CallsListModel::RowTextRole).value<CallRowText>();
    // Narrowing drops the source first, then wraps the short line; the accessible name keeps the full line.
    const QFontMetricsF metrics(TextRole::secondaryLine.font(TextScale::standard));
    const double full = metrics.horizontalAdvance(text.fullLine),
                 brief = metrics.horizontalAdvance(text.shortLine);
    EXPECT_EQ(CallRowDelegate::secondLine(text, full, TextScale::standard),
              CallRowDelegate::SecondLine::full);
    EXPECT_EQ(CallRowDelegate::secondLine(text, full - 1, TextScale::standard),
              CallRowDelegate::SecondLine::shortOneLine);
    EXPECT_EQ(CallRowDelegate::secondLine(text, brief - 1, TextScale::standard),
              CallRowDelegate::SecondLine::shortTwoLines);
    EXPECT_TRUE(list->data(list->index(1), Qt::AccessibleTextRole).toString().contains(text.fullLine));
    EXPECT_TRUE(text.fullLine.endsWith("interrupted"));
    snapshot("calls-long-title-largest");
}

TEST_F(CallsWindowTest, HostileTitlesAndSourceNamesShowAsTheyStandInTheList) {
    const QStringList texts = hostileTexts() << QString(10'000, QLatin1Char('x'));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString id = QStringLiteral("hostile-%1").arg(i);
        const QJsonObject meta{{"id", id},
                               {"title", texts[i]},
                               {"source", QJsonObject{{"name", texts[i]}}},
                               {"startedAt", QStringLiteral("2026-03-14T09:%1:00Z").arg(10 + i)},
                               {"durationSeconds", 1800},
                               {"status", "done"},
                               {"tracks", QJsonObject{}}};
        ASSERT_TRUE(writeFile(home() + "/calls/" + id + "/meta.json", QJsonDocument(meta).toJson()));
    }
    open();
    EXPECT_EQ(markupLabels(window()), QStringList());
    EXPECT_LT(window().minimumSizeHint().width(), 1366);
    QListView* rowsView = window().listView();
    for (int row = 0; row < list->rowCount(); ++row) {
        const QModelIndex index = list->index(row);
        const QString title = index.data(Qt::DisplayRole).toString();
        if (!texts.contains(title))
            continue; // a day's heading
        SCOPED_TRACE(title.left(40).toStdString());
        EXPECT_TRUE(index.data(Qt::AccessibleTextRole).toString().startsWith(title + ", "))
            << "the title reads literally";
        // And so does the source, of which the row keeps the start of a very long one.
        EXPECT_TRUE(index.data(Qt::AccessibleTextRole)
                        .toString()
                        .contains(QString::fromUtf8(" · ") + title.left(150)));
        // The help over a title the row cuts, as the list shows it on hover: the literal title.
        rowsView->scrollTo(index);
        const QPoint onTitle = rowsView->visualRect(index).topLeft() + QPoint(24, 12);
        QHelpEvent help(QEvent::ToolTip, onTitle, rowsView->viewport()->mapToGlobal(onTitle));
        QApplication::sendEvent(rowsView->viewport(), &help);
        if (help.isAccepted()) {
            EXPECT_EQ(shownToolTip(QToolTip::text()), OutsideText::shortened(title, 1000));
        }
        if (title.size() > 100) {
            EXPECT_TRUE(help.isAccepted()) << "a cut title has its help";
        }
        QToolTip::hideText();
    }
}

TEST_F(CallsWindowTest, AnImportFailureAndAnAlert) {
    threeCalls();
    open();
    model->setImportFailure(QStringLiteral("The file is not audio Corvane can read."));
    ViewHarness<CallsWindow>::settle();
    EXPECT_TRUE(visibleText("The file is not audio Corvane can read."));
    ASSERT_TRUE(window().importFailureBlock());
    EXPECT_TRUE(visibleText("Corvane cannot read this file")) << view->describe().toStdString();
    const QList<QAbstractButton*> buttons = window().importFailureBlock()->buttons();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "Import Audio…");
    EXPECT_TRUE(buttons[0]->isVisibleTo(&window()));
    bool heading = false;
    for (const auto& node : view->tree())
        heading |= node.role == "Heading" && node.name == "Corvane cannot read this file";
    EXPECT_TRUE(heading);
    snapshot("calls-import-failure");
    window().listView()->setCurrentIndex(list->index(1));
    EXPECT_FALSE(model->importFailure()) << "selecting a call gives up the failure";

    controller->pickerFailed("Permission denied");
    ViewHarness<CallsWindow>::settle();
    ASSERT_TRUE(window().alert()->isVisible());
    EXPECT_EQ(window().alert()->informativeText(), "Could not open the file: Permission denied");
    window().alert()->buttons().first()->click();
    EXPECT_FALSE(model->store().lastError());
}

TEST_F(CallsWindowTest, TenThousandCallsScrollWithoutAReset) {
    constexpr int count = 10'000;
    open();
    QList<CallRecord> calls;
    for (int i = 0; i < count; ++i) {
        CallRecord call;
        call.meta.id = QStringLiteral("call-%1").arg(i, 5, 10, QLatin1Char('0'));
        call.meta.title = QStringLiteral("Call number %1").arg(i);
        call.meta.source.name = "Slack";
        call.meta.startedAt = Timestamps::string(clock.now() - std::chrono::minutes(37 * i));
        call.meta.status = CallStatus::done;
        call.meta.durationSeconds = 600;
        calls << call;
    }
    int resets = 0;
    QObject::connect(list.get(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    list->show(calls, {}, {});
    ViewHarness<CallsWindow>::settle();
    QScrollBar* bar = window().listView()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    ViewHarness<CallsWindow>::settle();
    const int middle = window().listView()->indexAt(QPoint(20, 20)).row();
    EXPECT_GT(middle, 4000);
    EXPECT_LT(middle, 6000);
    snapshot("calls-ten-thousand");
    calls[5000].meta.status = CallStatus::failed;
    list->show(calls, {}, {});
    EXPECT_EQ(resets, 0);
}

// Calls arriving or leaving move the rows in view from where they stood: a new call comes in from
// one row above, the rows under it slide down, a trashed one fades where it stood, in the list
// change's 0.2 s, while the list underneath is already in its new state (selection and focus
// stay). A search moves nothing; under reduced motion the list changes at once.
class CallsListMotionTest : public CallsWindowTest {
protected:
    void openWithDesignReviewToCome(bool reduce) {
        motion.desktop.setReducesMotion(reduce);
        threeCalls();
        clock.setNow(*Timestamps::date("2026-03-14T18:00:00Z"));
        open();
        listView = window().listView();
        listView->setFocus();
        listView->setCurrentIndex(list->index(list->rowOf("b")));
    }
    // Written just before the rescan that finds it: the folder's watch would otherwise bring it in
    // at a moment of its own.
    void designReviewArrives() {
        write("d", "done", "2026-03-14T08:00:00Z", "Design review");
        reload();
    }
    QRect rectOf(const QString& id) { return listView->visualRect(list->index(list->rowOf(id))); }
    QWidget* stage() { return listView->viewport()->findChild<QWidget*>("calls-list-motion"); }
    QWidget* pictureAt(const QRect& rect) {
        if (stage())
            for (QWidget* picture : stage()->findChildren<QWidget*>())
                if (picture->geometry() == rect)
                    return picture;
        return nullptr;
    }
    static TransitionLook look(QWidget* w) { return MotionEffect::of(w)->combined(); }

    ManualMotion motion{&clock};
    QListView* listView = nullptr;
};

TEST_F(CallsListMotionTest, ArrivingAndLeavingCallsMoveTheRowsASearchDoesNot) {
    openWithDesignReviewToCome(false);
    type("resume");
    window().searchField()->clear();
    waitForSearch("");
    ViewHarness<CallsWindow>::settle();
    EXPECT_FALSE(stage()) << "a search filters at once";
    EXPECT_EQ(motion.player.running(), 0);
    listView->setFocus();
    listView->setCurrentIndex(list->index(list->rowOf("b")));
    ASSERT_EQ(model->selectedCallID(), "b");

    const QRect hiringBefore = rectOf("b");
    designReviewArrives();
    ASSERT_EQ(list->callIDs(), (QStringList{"a", "d", "b", "c"}));
    EXPECT_EQ(model->selectedCallID(), "b");
    EXPECT_EQ(listView->currentIndex().row(), list->rowOf("b")) << "the list is in its new state at once";
    EXPECT_EQ(QApplication::focusWidget(), listView);
    const QRect hiring = rectOf("b");
    const QRect design = rectOf("d");
    ASSERT_TRUE(stage());
    EXPECT_TRUE(stage()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QWidget* moved = pictureAt(hiring);
    QWidget* arrived = pictureAt(design);
    ASSERT_TRUE(moved && arrived);
    EXPECT_EQ(look(moved).offset, QPointF(0, hiringBefore.top() - hiring.top())) << "from where it stood";
    EXPECT_EQ(look(arrived).offset, QPointF(0, -design.height())) << "from one row above";
    EXPECT_EQ(look(arrived).opacity, 0);
    snapshot("calls-list-motion-start");
    motion.clock.advance(Motion::listChange.duration() / 2);
    EXPECT_GT(look(arrived).opacity, 0.5) << "the list's curve is past half way at half time";
    EXPECT_LT(look(moved).offset.y(), 0);
    EXPECT_GT(look(moved).offset.y(), hiringBefore.top() - hiring.top());
    const double took = motion.settle() + Motion::listChange.duration() / 2;
    EXPECT_NEAR(took, Motion::listChange.duration(), 2 * TransitionPlayer::frameInterval);
    EXPECT_FALSE(stage()) << "nothing is left over the list";
    EXPECT_FALSE(motion.player.isTicking());

    // Trashed: its picture fades where it stood.
    const QRect budget = rectOf("c");
    controller->moveToTrash("c");
    // The store publishes the list without the call once its rescan ends.
    ASSERT_TRUE(processEventsUntil([&] { return list->rowOf("c") == -1; }));
    QWidget* gone = pictureAt(budget);
    ASSERT_TRUE(gone);
    EXPECT_EQ(look(gone).opacity, 1);
    motion.clock.advance(Motion::listChange.duration() / 2);
    EXPECT_LT(look(gone).opacity, 0.5);
    motion.settle();
    EXPECT_FALSE(stage());
    EXPECT_EQ(motion.player.running(), 0);
}

TEST_F(CallsListMotionTest, UnderReducedMotionTheListChangesAtOnce) {
    openWithDesignReviewToCome(true);
    designReviewArrives();
    ASSERT_EQ(list->callIDs(), (QStringList{"a", "d", "b", "c"}));
    EXPECT_EQ(model->selectedCallID(), "b");
    EXPECT_FALSE(stage());
    EXPECT_EQ(motion.player.running(), 0);
}

} // namespace
