#pragma once

#include "Platform/UndoStack.h"

#include <QHash>
#include <QPointer>
#include <QUndoStack>

namespace corvane {

// The Calls window's undo stack over a QUndoStack, which the Edit menu's undo and redo drive.
// undo(step) undoes exactly that step even below newer ones; the step is then spent, and the
// Edit menu passing over it later changes nothing.
class WindowUndoStack final : public UndoStack {
public:
    explicit WindowUndoStack(QObject* parent = nullptr);
    ~WindowUndoStack() override;

    StepID record(Step step) override;
    bool undo(StepID step) override;

    QUndoStack& stack() { return *stack_; }

private:
    class Command;
    QPointer<QUndoStack> stack_;
    QHash<StepID, Command*> commands_;
    StepID next_ = 1;
};

} // namespace corvane
