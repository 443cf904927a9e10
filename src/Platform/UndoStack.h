#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace corvane {

// Where a window keeps the steps the user can undo and redo. The Calls window supplies one over
// its QUndoStack; tests use SimUndoStack.
class UndoStack {
public:
    using StepID = std::uint64_t;

    // One step that was just done. undo() and redo() act on exactly what the step did and return
    // false when they could not; a step that fails is spent and leaves the stack.
    struct Step {
        QString actionName;
        std::function<bool()> undo;
        std::function<bool()> redo;
    };

    virtual ~UndoStack() = default;

    // Puts the step on top (dropping what could be redone) and names it.
    virtual StepID record(Step step) = 0;
    // Undoes exactly that step, even when newer steps lie above it (an "Undo" button of a notice
    // must not undo a later text edit); false when the step is not on the stack or could not act.
    virtual bool undo(StepID step) = 0;
};

} // namespace corvane
