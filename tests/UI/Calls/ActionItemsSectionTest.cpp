// The action-item checklist offscreen, inside the summary tab: its headings, rows and their
// accessible names, a tick and a Ctrl+click, a refused save, the gutter the boxes hang in;
// pictures of open items, all done, dark and at the largest text.
#include "UI/Detail/ActionItemsSection.h"
#include "UI/ManualMotion.h"
#include "UI/Panels/MotionEffect.h"
#include "ViewTestSupport.h"

#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/Pasteboard.h"
#include "Support/Foundation/ManualClock.h"
#include "UI/Design/DesignFont.h"
#include "UI/Detail/SummaryView.h"
#include "UI/ViewModels/Detail/ActionItemsController.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

class ActionItemsSectionTest : public testing::Test {
protected:
    void SetUp() override {
        Design::overrideFontRatio(1.0);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        summary.title = "Hiring sync";
        summary.overview = "We agreed on the two roles and who writes what.";
        summary.decisions = {"Open both roles in March."};
        summary.actionItems = {{"Dana", "Draft the job posts", QString("Friday")},
                               {"Me", "Book the interview room", std::nullopt},
                               {"Unassigned", "Order lunch for the panel", std::nullopt},
                               {"Dana", "Draft the job posts", QString("Friday")}};
        summary.notes = {{"Roles", {"A backend engineer.", "A designer."}}};
    }
    void TearDown() override {
        view.reset();
        checklist.reset();
        Design::overrideFontRatio(std::nullopt);
        QLocale::setDefault(QLocale::c());
    }
    void open(TextScale scale = TextScale::standard, ActionState state = {}) {
        checklist = std::make_unique<ActionItemsController>(
            summary.actionItems, "Me", std::move(state),
            [this](const ActionState&) -> std::expected<void, QString> {
                if (refuse)
                    return std::unexpected(QString("Could not save the checklist: disk full"));
                return {};
            },
            nullptr, clock, clock);
        SummaryView::Inputs in;
        in.summary = summary;
        in.ownerName = "Me";
        in.scale = scale;
        in.actionItems = ActionItemsSection::factory(*checklist);
        view = std::make_unique<ViewHarness<SummaryView>>(in);
        view->view().resize(760, 1100);
        ViewHarness<SummaryView>::settle();
    }
    ActionItemsSection& section() { return *view->view().findChild<ActionItemsSection*>(); }
    void click(QCheckBox* box, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF at(box->width() / 2.0, box->height() / 2.0);
        QMouseEvent down(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         modifiers);
        QApplication::sendEvent(box, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       modifiers);
        QApplication::sendEvent(box, &up);
        ViewHarness<SummaryView>::settle();
    }
    QStringList headings() {
        QStringList out;
        for (const auto& node : view->tree())
            if (node.role == "Heading")
                out << node.name;
        return out;
    }
    bool shows(const QString& text) {
        for (QLabel* label : view->view().findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(&view->view()))
                return true;
        return false;
    }
    QStringList boxNames() {
        QStringList out;
        for (const auto& node : view->tree())
            if (node.role == "CheckBox")
                out << node.name;
        return out;
    }

    CallSummary summary;
    ManualClock clock;
    bool refuse = false;
    std::unique_ptr<ActionItemsController> checklist;
    std::unique_ptr<ViewHarness<SummaryView>> view;
};

TEST_F(ActionItemsSectionTest, OpenItemsStandInTheSummaryByOwnerWithTheirNames) {
    open();
    EXPECT_EQ(headings(),
              (QStringList{"Decisions", "Action Items", "Me", "Dana", "Unassigned", "Notes", "Roles"}))
        << view->describe().toStdString();
    EXPECT_EQ(boxNames(),
              (QStringList{"Book the interview room, Me", "Draft the job posts, Dana, due Friday",
                           "Draft the job posts, Dana, due Friday", "Order lunch for the panel, Unassigned"}))
        << "two equal items stay two rows";
    QLabel* anchor = view->view().findChild<QLabel*>(ActionItemsController::scrollAnchor);
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->text(), "Action Items");
    EXPECT_FALSE(shows("· All done"));
    // The text lines up with the heading; the box stands in the gutter before it.
    QCheckBox* box = section().checkboxes().first();
    const int headingLeft = anchor->mapTo(&view->view(), QPoint(0, 0)).x();
    EXPECT_LT(box->mapTo(&view->view(), QPoint(0, 0)).x(), headingLeft);
    view->snapshot("action-items-open");
}

TEST_F(ActionItemsSectionTest, ATickStrikesAtOnceAndCtrlClickTicksEverything) {
    open();
    QCheckBox* dana = section().checkboxOf(0);
    click(dana);
    EXPECT_TRUE(checklist->isDone(0));
    EXPECT_TRUE(section().checkboxOf(3)->isChecked()) << "the same item twice is one key";
    clock.advance(0.3);
    ViewHarness<SummaryView>::settle();
    EXPECT_TRUE(headings().contains("Completed"));
    bool prefixed = false;
    for (QLabel* label : section().findChildren<QLabel*>())
        prefixed |= label->text() == "Dana · Draft the job posts" && label->font().strikeOut();
    EXPECT_TRUE(prefixed) << "struck through and led by its owner under Completed";

    click(section().checkboxOf(1), Qt::ControlModifier);
    for (QCheckBox* box : section().checkboxes())
        EXPECT_TRUE(box->isChecked());
    clock.advance(0.3);
    ViewHarness<SummaryView>::settle();
    EXPECT_EQ(headings(), (QStringList{"Decisions", "Action Items", "Completed", "Notes", "Roles"}));
    EXPECT_TRUE(shows("· All done"));
    view->snapshot("action-items-all-done");
    setAppearance(Appearance::dark);
    view->snapshot("action-items-all-done-dark");
}

TEST_F(ActionItemsSectionTest, ARowOffersCopyAsChecklistBesideItsToggle) {
    open();
    click(section().checkboxOf(0), Qt::ControlModifier);
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(section().checkboxOf(1));
    ASSERT_TRUE(row && row->actionInterface());
    EXPECT_EQ(row->role(), QAccessible::CheckBox);
    EXPECT_TRUE(row->state().checked);
    EXPECT_EQ(row->text(QAccessible::Name), "Book the interview room, Me");
    EXPECT_EQ(row->actionInterface()->actionNames(),
              (QStringList{QAccessibleActionInterface::toggleAction(), "Copy as Checklist"}));
    row->actionInterface()->doAction("Copy as Checklist");
    const auto board =
        ExternalOpener::qaModeIsActive() ? &Pasteboard::privateBoard() : &Pasteboard::generalBoard();
    EXPECT_EQ(board->text(), "- [x] Me: Book the interview room");
    // A toggle from an assistive technology is a plain one, whatever the last click held.
    row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(checklist->isDone(1));
    EXPECT_TRUE(checklist->isDone(0));
}

TEST_F(ActionItemsSectionTest, ARefusedSaveUnticksTheBoxAgain) {
    open();
    refuse = true;
    click(section().checkboxOf(1));
    EXPECT_FALSE(section().checkboxOf(1)->isChecked());
    EXPECT_EQ(checklist->failure(), "Could not save the checklist: disk full");
}

TEST_F(ActionItemsSectionTest, LargestTextAndAnEmptyList) {
    ActionState done;
    done.set({"Me|Book the interview room"}, true, {"Me|Book the interview room"}, clock.now());
    open(TextScale::largest, done);
    view->view().resize(900, 1800);
    view->snapshot("action-items-largest");
    summary.actionItems.clear();
    open();
    EXPECT_FALSE(view->view().findChild<ActionItemsSection*>()) << "no items: no section, no heading";
    EXPECT_FALSE(headings().contains("Action Items"));
}

} // namespace

// When the done items move under Completed, each row moves from where it stood to its new place
// with Motion::state; under reduced motion it fades out there and in at its new place instead.
TEST_F(ActionItemsSectionTest, ADoneItemMovesToItsNewPlaceOrFadesAcrossUnderReducedMotion) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        ManualMotion motion(&clock);
        motion.desktop.setReducesMotion(reduce);
        open();
        click(section().checkboxOf(1)); // "Book the interview room", the first row
        QWidget* row = section().checkboxOf(1)->parentWidget();
        const QPoint before = row->mapTo(&section(), QPoint());
        clock.advance(0.3);
        row = section().checkboxOf(1)->parentWidget();
        const QPoint after = row->mapTo(&section(), QPoint());
        ASSERT_GT(after.y(), before.y()) << "under Completed, at the end";
        const TransitionLook look = MotionEffect::of(row)->combined();
        int pictures = 0;
        for (QWidget* child : section().findChildren<QWidget*>())
            pictures +=
                child->property("corvane.leavingPicture").toBool() && motion.player.running(child) > 0;
        if (reduce) {
            EXPECT_EQ(look.offset, QPointF()) << "no movement";
            EXPECT_LT(look.opacity, 1) << "it fades in at its new place";
            EXPECT_EQ(pictures, 1) << "and out at its old one";
        } else {
            EXPECT_LT(look.offset.y(), 0) << "it starts from above, where it stood";
            EXPECT_GE(look.offset.y(), before.y() - after.y());
            EXPECT_EQ(look.opacity, 1);
            EXPECT_EQ(pictures, 0);
        }
        motion.settle();
        EXPECT_EQ(MotionEffect::of(row)->combined(), TransitionLook{});
        view.reset();
        checklist.reset();
    }
}
