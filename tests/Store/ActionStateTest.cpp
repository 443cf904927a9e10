#include "Store/ActionState.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace corvane;

namespace {
const Date tickTime = dateFromSecondsSince1970(1772615702.7); // 2026-03-04T09:15:02.7Z

QSet<QString> keysOf(const QList<CallSummary::ActionItem>& items) {
    QSet<QString> keys;
    for (const auto& item : items)
        keys.insert(item.id());
    return keys;
}

const QList<CallSummary::ActionItem> threeItems{
    {"Dana", "Draft the plan", "Friday"}, {"Unassigned", "T", "Friday"}, {"Bo", "Book a room", std::nullopt}};
} // namespace

TEST(ActionState, TicksAndUnticksKeepTheOrderOfTheLastChange) {
    ActionState state;
    const auto valid = keysOf(threeItems);
    const QString a = threeItems[0].id();
    const QString b = threeItems[2].id();
    state.set({a}, true, valid, tickTime);
    state.set({b}, true, valid, tickTime);
    state.set({a}, false, valid, tickTime);
    ASSERT_EQ(state.items.size(), 2);
    EXPECT_EQ(state.items[0], (ActionState::Item{b, true, QString("2026-03-04T09:15:02Z")}));
    EXPECT_EQ(state.items[1], (ActionState::Item{a, false, std::nullopt}));
    EXPECT_FALSE(state.isDone(a));
    EXPECT_TRUE(state.isDone(b));
    EXPECT_EQ(state.completedKeys(threeItems), QSet<QString>({b}));
}

TEST(ActionState, MarkingAllFollowsTheSummaryAndDropsKeysNoLongerInIt) {
    ActionState state;
    state.items = {{"Old|task", true, "2026-01-01T00:00:00Z"}, {threeItems[1].id(), true, std::nullopt}};
    EXPECT_FALSE(state.isDone("Dana|Draft the plan"));
    QStringList all;
    for (const auto& item : threeItems)
        all.append(item.id());
    state.set(all, true, keysOf(threeItems), tickTime);
    ASSERT_EQ(state.items.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(state.items[i].key, all[i]);
        EXPECT_EQ(state.items[i].doneAt, "2026-03-04T09:15:02Z");
    }
    state.set({}, false, {}, tickTime);
    EXPECT_TRUE(state.items.isEmpty());
}

TEST(ActionState, ChecklistWritesOwnersAsWrittenAndDueTextsInParentheses) {
    ActionState state;
    EXPECT_EQ(state.checklist({}), "");
    state.set({threeItems[0].id()}, true, keysOf(threeItems), tickTime);
    EXPECT_EQ(state.checklist(threeItems),
              "- [x] Dana: Draft the plan (Friday)\n- [ ] Unassigned: T (Friday)\n- [ ] Bo: Book a room");
}

TEST(ActionState, ReadsStrictlyAndWritesPrettyWithSortedKeysKeepingTheVersion) {
    const auto state = ActionState::decode(
        R"({"version": 2, "items": [{"key": "A|B", "done": true, "doneAt": "2026-03-04T09:15:02Z", "x": 1},
                                    {"key": "C|D", "done": false}]})");
    ASSERT_TRUE(state) << state.error().toStdString();
    EXPECT_EQ(state->version, 2);
    const QByteArray expected = R"({
    "items": [
        {
            "done": true,
            "doneAt": "2026-03-04T09:15:02Z",
            "key": "A|B"
        },
        {
            "done": false,
            "key": "C|D"
        }
    ],
    "version": 2
}
)";
    EXPECT_EQ(QString::fromUtf8(state->encode()), QString::fromUtf8(expected));
    EXPECT_EQ(ActionState::decode(state->encode()), *state);

    // "/" is written escaped, and reads back as it was.
    const auto slashed =
        ActionState::decode(R"({"version": 1, "items": [{"key": "Ann|Fix a/b", "done": false}]})");
    ASSERT_TRUE(slashed);
    EXPECT_TRUE(slashed->encode().contains(R"("key": "Ann|Fix a\/b")")) << slashed->encode().toStdString();
    EXPECT_EQ(ActionState::decode(slashed->encode()), *slashed);

    for (const char* bad : {R"({"items": []})", R"({"version": 1})", R"({"version": "1", "items": []})",
                            R"({"version": 1.5, "items": []})", R"({"version": 1, "items": [{"key": "A"}]})",
                            R"({"version": 1, "items": [{"done": true}]})", R"({"version": 1, "items": {}})"})
        EXPECT_FALSE(ActionState::decode(bad)) << bad;
}
