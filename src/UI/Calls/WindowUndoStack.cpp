#include "UI/Calls/WindowUndoStack.h"

#include <QUndoCommand>

namespace corvane {

class WindowUndoStack::Command final : public QUndoCommand {
public:
    Command(WindowUndoStack& owner, StepID id, Step step)
        : QUndoCommand(step.actionName), owner_(owner), id_(id), step_(std::move(step)) {}
    ~Command() override { owner_.commands_.remove(id_); }

    // The step was done before it was recorded; the stack's first redo is that.
    void redo() override {
        if (first_) {
            first_ = false;
            return;
        }
        if (!spent_ && !done_ && step_.redo)
            spent_ = !step_.redo();
        done_ = true;
    }
    void undo() override {
        if (!spent_ && done_ && step_.undo)
            spent_ = !step_.undo();
        done_ = false;
    }
    // Undoes out of order; the step then does nothing more.
    bool undoNow() {
        if (spent_ || !done_ || !step_.undo)
            return false;
        const bool undone = step_.undo();
        spent_ = true;
        done_ = false;
        return undone;
    }
    bool isDone() const { return done_; }

private:
    WindowUndoStack& owner_;
    StepID id_;
    Step step_;
    bool first_ = true;
    bool done_ = true;
    bool spent_ = false;
};

WindowUndoStack::WindowUndoStack(QObject* parent) : stack_(new QUndoStack(parent)) {}

WindowUndoStack::~WindowUndoStack() {
    if (stack_) {
        stack_->clear();
        if (!stack_->parent())
            delete stack_;
    }
}

UndoStack::StepID WindowUndoStack::record(Step step) {
    const StepID id = next_++;
    auto* command = new Command(*this, id, std::move(step));
    commands_.insert(id, command);
    stack_->push(command);
    return id;
}

bool WindowUndoStack::undo(StepID step) {
    Command* command = commands_.value(step);
    if (!command || !command->isDone())
        return false;
    // The newest done step goes through the stack, so that redo offers it again.
    if (stack_->index() > 0 && stack_->command(stack_->index() - 1) == command) {
        stack_->undo();
        return !command->isDone();
    }
    return command->undoNow();
}

} // namespace corvane
