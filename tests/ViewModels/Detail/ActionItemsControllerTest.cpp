// The action-item checklist without pixels: the order of its lines, the tick that strikes an item
// at once and moves it 0.3 s later, ticking everything, a refused save, the copies, and saving
// through the call store.
#include "UI/ViewModels/Detail/ActionItemsController.h"
#include "CallsHomeHarness.h"

#include "Store/CallStore.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/Pasteboard.h"
#include "Support/Foundation/ManualClock.h"

#include <QDir>
#include <QFile>

using namespace corvane;
using namespace corvane::test;

namespace {

using Item = CallSummary::ActionItem;
using Kind = ActionChecklistEntry::Kind;

// The board a copy lands on: QA mode keeps the desktop's clipboard out of it.
std::optional<QString> copied() {
    return (ExternalOpener::qaModeIsActive() ? Pasteboard::privateBoard() : Pasteboard::generalBoard())
        .text();
}

QStringList ids(const QList<ActionChecklistEntry>& entries) {
    QStringList out;
    for (const auto& entry : entries)
        out << entry.id();
    return out;
}

QStringList ownerOrder(const QStringList& owners, const QString& me) {
    QList<Item> items;
    for (const QString& owner : owners)
        items.append({owner, "task of " + owner, std::nullopt});
    QStringList out;
    for (const auto& entry : ActionChecklistEntry::ordered(items, me, {}))
        if (entry.kind == Kind::owner)
            out << entry.owner;
    return out;
}

TEST(ActionChecklistEntryTest, OwnersOrderWithTheUserFirstAndUnassignedLast) {
    const struct {
        QStringList owners;
        QString me;
        QStringList expected;
    } cases[] = {
        {{"Me", "Unassigned", "zoe", "Adam"}, "Me", {"Me", "Adam", "zoe", "Unassigned"}},
        {{"Team 10", "Team 9", "team 2"}, "Me", {"team 2", "Team 9", "Team 10"}},
        {{"Unassigned"}, "Me", {"Unassigned"}},
        {{"Bo", "Unassigned", "Ana"}, "Bo", {"Bo", "Ana", "Unassigned"}},
        // Only the exact text is the user.
        {{"me", "Adam"}, "Me", {"Adam", "me"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ownerOrder(c.owners, c.me), c.expected) << c.owners.join(",").toStdString();
}

TEST(ActionChecklistEntryTest, DoneItemsFollowUnderCompletedAndRepeatedItemsStayTwoLines) {
    const QList<Item> items{{"Dana", "Draft", std::nullopt},
                            {"Me", "Send", std::nullopt},
                            {"Dana", "Draft", std::nullopt},
                            {"Dana", "Call", std::nullopt}};
    EXPECT_EQ(ids(ActionChecklistEntry::ordered(items, "Me", {"Dana|Draft"})),
              (QStringList{"owner:Me", "item:Me|Send", "owner:Dana", "item:Dana|Call", "completed",
                           "item:Dana|Draft", "item:Dana|Draft#2"}));
    const auto all = ActionChecklistEntry::ordered(items, "Me", {"Dana|Draft", "Me|Send", "Dana|Call"});
    EXPECT_EQ(all.first().kind, Kind::completed);
    EXPECT_EQ(all[1].index, 0);
    EXPECT_EQ(all[2].index, 1) << "done items keep the summary's order";
    EXPECT_TRUE(ActionChecklistEntry::ordered({}, "Me", {}).isEmpty());
}

class ActionItemsControllerTest : public testing::Test {
protected:
    void make(ActionState state = {}) {
        controller = std::make_unique<ActionItemsController>(
            items, "Me", std::move(state),
            [this](const ActionState& s) -> std::expected<void, QString> {
                saved.append(s);
                if (refuse)
                    return std::unexpected(QString("Could not save the checklist: disk full"));
                return {};
            },
            [this](const TransientNoticeMessage& notice) { notices << notice.text; }, clock, clock);
        QObject::connect(controller.get(), &ActionItemsController::entriesChanged, [this] { ++moves; });
    }
    QStringList lines() {
        QStringList out;
        for (const auto& entry : controller->entries())
            out << controller->title(entry);
        return out;
    }

    QList<Item> items{{"Dana", "Draft the job posts", QString("Friday")},
                      {"Me", "Book the room", std::nullopt},
                      {"Unassigned", "Order lunch", std::nullopt}};
    ManualClock clock;
    QList<ActionState> saved;
    QStringList notices;
    bool refuse = false;
    int moves = 0;
    std::unique_ptr<ActionItemsController> controller;
};

TEST_F(ActionItemsControllerTest, ATickStrikesAtOnceAndMovesTheItemAMomentLater) {
    make();
    const QStringList before{"Me",         "Book the room", "Dana", "Draft the job posts",
                             "Unassigned", "Order lunch"};
    EXPECT_EQ(lines(), before);
    controller->setDone(0, true);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved[0].isDone("Dana|Draft the job posts"));
    EXPECT_TRUE(controller->isDone(0)) << "struck through at once";
    EXPECT_EQ(lines(), before) << "still in its place";
    clock.advance(0.29);
    EXPECT_EQ(moves, 0);
    clock.advance(0.02);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(lines(), (QStringList{"Me", "Book the room", "Unassigned", "Order lunch", "Completed",
                                    "Dana · Draft the job posts"}));

    // Unticking within the delay moves nothing.
    controller->setDone(1, true);
    clock.advance(0.1);
    controller->setDone(1, false);
    EXPECT_FALSE(controller->reorderPending());
    clock.advance(1);
    EXPECT_EQ(moves, 1);
    // A second tick restarts the delay: the lines move 0.3 s after the last one.
    controller->setDone(1, true);
    clock.advance(0.2);
    controller->setDone(2, true);
    clock.advance(0.2);
    EXPECT_EQ(moves, 1);
    clock.advance(0.1);
    EXPECT_EQ(moves, 2);
    EXPECT_TRUE(controller->allDone());
}

TEST_F(ActionItemsControllerTest, TheModifierSetsEveryItemAndMarkAllClearsThem) {
    make();
    controller->setDone(2, true, true);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].completedKeys(items).size(), 3);
    EXPECT_TRUE(controller->allDone());
    clock.advance(0.3);
    EXPECT_EQ(controller->entries().first().kind, Kind::completed);
    controller->markAll(false);
    EXPECT_FALSE(controller->isDone(0));
    EXPECT_FALSE(controller->allDone());
    clock.advance(0.3);
    for (const auto& entry : controller->entries())
        EXPECT_NE(entry.kind, Kind::completed);
}

TEST_F(ActionItemsControllerTest, ARefusedSaveLeavesTheTicksAsTheyWere) {
    make();
    refuse = true;
    int redraws = 0;
    QObject::connect(controller.get(), &ActionItemsController::stateChanged, [&] { ++redraws; });
    controller->setDone(0, true);
    EXPECT_EQ(saved.size(), 1) << "the save was asked";
    EXPECT_FALSE(controller->isDone(0));
    EXPECT_EQ(controller->failure(), "Could not save the checklist: disk full");
    EXPECT_EQ(redraws, 1) << "the checkbox is told to show the stored value again";
    clock.advance(1);
    EXPECT_EQ(moves, 0);
    refuse = false;
    controller->setDone(0, true);
    EXPECT_FALSE(controller->failure());
    EXPECT_TRUE(controller->isDone(0));
}

TEST_F(ActionItemsControllerTest, AStateReadFromTheFileMovesTheLinesAfterTheDelay) {
    ActionState done;
    done.set({"Me|Book the room"}, true, {"Me|Book the room"}, clock.now());
    make(done);
    EXPECT_TRUE(controller->displayedDone().contains("Me|Book the room")) << "starts as stored";
    EXPECT_EQ(lines().last(), "Me · Book the room");
    controller->setState(ActionState{});
    EXPECT_FALSE(controller->isDone(1));
    clock.advance(0.3);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(lines().first(), "Me");
}

TEST_F(ActionItemsControllerTest, TextsAndCopies) {
    make();
    EXPECT_EQ(ActionItemsController::accessibleName(items[0]), "Draft the job posts, Dana, due Friday");
    EXPECT_EQ(ActionItemsController::accessibleName(items[1]), "Book the room, Me");
    EXPECT_EQ(ActionItemsController::dueLine(items[0]), "Due Friday");
    EXPECT_EQ(ActionItemsController::dueLine(items[1]), "");
    controller->copyTask(0);
    EXPECT_EQ(copied(), "Draft the job posts");
    controller->setDone(0, true);
    controller->copyChecklist(0);
    EXPECT_EQ(copied(), "- [x] Dana: Draft the job posts (Friday)");
    controller->copyChecklist(1);
    EXPECT_EQ(copied(), "- [ ] Me: Book the room");
    EXPECT_EQ(notices, (QStringList{"Copied", "Checklist Copied", "Checklist Copied"}));
    controller->copyTask(7); // outside the list: nothing
    EXPECT_EQ(notices.size(), 3);
}

class ActionItemsStoreTest : public CallsHomeHarness {};

TEST_F(ActionItemsStoreTest, TheStoreSaverWritesTheFileOrGivesTheStoresMessage) {
    writeCall("a", "done", "2026-03-14T09:00:00Z", "A");
    startModel();
    reload();
    ActionItemsController checklist({{"Dana", "Draft", std::nullopt}}, "Me", {},
                                    ActionItemsController::storeSaver(model->store(), "a"), {}, clock, clock);
    checklist.setDone(0, true);
    EXPECT_FALSE(checklist.failure());
    const auto stored = model->store().readActions("a");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isDone("Dana|Draft"));

    ActionItemsController missing({{"Dana", "Draft", std::nullopt}}, "Me", {},
                                  ActionItemsController::storeSaver(model->store(), "../a"), {}, clock,
                                  clock);
    missing.setDone(0, true);
    ASSERT_TRUE(missing.failure());
    EXPECT_TRUE(missing.failure()->startsWith("Could not save the checklist: "))
        << missing.failure()->toStdString();
    EXPECT_FALSE(missing.isDone(0));
}

} // namespace
