#pragma once

#include "Platform/UndoStack.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// An undo stack as a window keeps one: undo takes the top step to the redo side, redo brings it
// back, recording a new step drops what could be redone.
class SimUndoStack final : public UndoStack {
public:
    StepID record(Step step) override;
    bool undo(StepID step) override;

    // The newest step; false when there is none or it could not act.
    bool undo();
    bool redo();

    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    std::optional<QString> undoActionName() const;
    std::optional<QString> redoActionName() const;

private:
    struct Entry {
        StepID id;
        Step step;
    };
    std::vector<Entry> done_;
    std::vector<Entry> undone_;
    StepID nextID_ = 1;
};

} // namespace corvane
