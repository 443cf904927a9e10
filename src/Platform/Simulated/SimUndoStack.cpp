#include "Platform/Simulated/SimUndoStack.h"

#include <algorithm>

namespace corvane {

UndoStack::StepID SimUndoStack::record(Step step) {
    undone_.clear();
    done_.push_back({nextID_, std::move(step)});
    return nextID_++;
}

bool SimUndoStack::undo() {
    if (done_.empty())
        return false;
    Entry entry = std::move(done_.back());
    done_.pop_back();
    if (!entry.step.undo())
        return false;
    undone_.push_back(std::move(entry));
    return true;
}

bool SimUndoStack::undo(StepID step) {
    const auto it =
        std::find_if(done_.begin(), done_.end(), [&](const Entry& entry) { return entry.id == step; });
    if (it == done_.end())
        return false;
    if (it + 1 == done_.end())
        return undo();
    // Below the top there is no redo for it: the steps above were done after it.
    Entry entry = std::move(*it);
    done_.erase(it);
    return entry.step.undo();
}

bool SimUndoStack::redo() {
    if (undone_.empty())
        return false;
    Entry entry = std::move(undone_.back());
    undone_.pop_back();
    if (!entry.step.redo())
        return false;
    done_.push_back(std::move(entry));
    return true;
}

std::optional<QString> SimUndoStack::undoActionName() const {
    return done_.empty() ? std::nullopt : std::optional(done_.back().step.actionName);
}

std::optional<QString> SimUndoStack::redoActionName() const {
    return undone_.empty() ? std::nullopt : std::optional(undone_.back().step.actionName);
}

} // namespace corvane
