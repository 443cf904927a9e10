// The Calls window's undo stack over a QUndoStack: exactly the asked step is undone, also below a
// newer one, and the Edit menu's undo and redo still act on the newest.
#include "UI/Calls/WindowUndoStack.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(WindowUndoStack, UndoesExactlyTheStepAskedFor) {
    WindowUndoStack stack;
    QStringList log;
    auto step = [&](const QString& name) {
        return UndoStack::Step{name, [&log, name] { return log << "undo " + name, true; },
                               [&log, name] { return log << "redo " + name, true; }};
    };
    const auto move = stack.record(step("move"));
    stack.record(step("tick"));
    EXPECT_TRUE(log.isEmpty()) << "recording does not do the step again";

    EXPECT_TRUE(stack.undo(move));
    EXPECT_EQ(log, QStringList{"undo move"});
    EXPECT_FALSE(stack.undo(move)) << "a spent step";

    stack.stack().undo();
    stack.stack().undo(); // passes over the spent move
    EXPECT_EQ(log, (QStringList{"undo move", "undo tick"}));
    stack.stack().redo();
    EXPECT_FALSE(log.contains("redo move")) << "a spent step is not redone";

    const auto newest = stack.record(step("again"));
    EXPECT_TRUE(stack.undo(newest));
    EXPECT_TRUE(stack.stack().canRedo()) << "the newest goes through the stack";
    stack.stack().redo();
    EXPECT_EQ(log.last(), "redo again");
}
