#include "UI/ViewModels/Detail/ActionItemsController.h"

#include "Store/CallStore.h"
#include "Support/Desktop/Pasteboard.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/TimerScheduler.h"

#include <QPointer>

namespace corvane {

ActionItemsController::ActionItemsController(QList<CallSummary::ActionItem> items, QString ownerName,
                                             ActionState state, Save save, Notify notify, const Clock& clock,
                                             TimerScheduler& timers, QObject* parent)
    : QObject(parent), items_(std::move(items)), ownerName_(std::move(ownerName)), state_(std::move(state)),
      save_(std::move(save)), notify_(std::move(notify)), clock_(clock), timers_(timers),
      displayedDone_(state_.completedKeys(items_)) {}

ActionItemsController::~ActionItemsController() = default;

ActionItemsController::Save ActionItemsController::storeSaver(CallStore& store, const QString& callID) {
    QPointer<CallStore> guarded(&store);
    return [guarded, callID](const ActionState& state) -> std::expected<void, QString> {
        if (!guarded)
            return std::unexpected(L10n::text("Could not save the checklist."));
        if (guarded->saveActions(state, callID))
            return {};
        return std::unexpected(guarded->lastError().value_or(L10n::text("Could not save the checklist.")));
    };
}

QList<ActionChecklistEntry> ActionItemsController::entries() const {
    return ActionChecklistEntry::ordered(items_, ownerName_, displayedDone_);
}

bool ActionItemsController::isDone(int index) const {
    return valid(index) && state_.isDone(items_[index].id());
}

bool ActionItemsController::allDone() const {
    // Counted by keys, as the file stores them: two equal items are one key.
    return !items_.isEmpty() && state_.completedKeys(items_).size() == validKeys().size();
}

bool ActionItemsController::reorderPending() const {
    return reorder_ && reorder_->isActive();
}

QString ActionItemsController::title(const ActionChecklistEntry& entry) const {
    switch (entry.kind) {
    case ActionChecklistEntry::Kind::owner:
        return entry.owner == QLatin1String("Unassigned") ? L10n::text("Unassigned") : entry.owner;
    case ActionChecklistEntry::Kind::completed:
        return L10n::text("Completed");
    case ActionChecklistEntry::Kind::item:
        break;
    }
    return valid(entry.index) ? rowText(entry.index) : QString();
}

QString ActionItemsController::rowText(int index) const {
    if (!valid(index))
        return {};
    const auto& item = items_[index];
    if (displayedDone_.contains(item.id()))
        return item.displayOwner() + QStringLiteral(" · ") + item.task;
    return item.task;
}

QString ActionItemsController::dueLine(const CallSummary::ActionItem& item) {
    if (!item.due || item.due->isEmpty())
        return {};
    return L10n::filled("Due %@", {*item.due});
}

QString ActionItemsController::accessibleName(const CallSummary::ActionItem& item) {
    if (!item.due || item.due->isEmpty())
        return L10n::filled("%@, %@", {item.task, item.displayOwner()});
    return L10n::filled("%@, %@, due %@", {item.task, item.displayOwner(), *item.due});
}

QSet<QString> ActionItemsController::validKeys() const {
    QSet<QString> keys;
    for (const auto& item : items_)
        keys.insert(item.id());
    return keys;
}

void ActionItemsController::setDone(int index, bool done, bool allItems) {
    if (!valid(index))
        return;
    if (allItems) {
        markAll(done);
        return;
    }
    save({items_[index].id()}, done);
}

void ActionItemsController::markAll(bool done) {
    QStringList keys;
    for (const auto& item : items_)
        if (!keys.contains(item.id()))
            keys.append(item.id());
    save(keys, done);
}

bool ActionItemsController::save(const QStringList& keys, bool done) {
    ActionState next = state_;
    next.set(keys, done, validKeys(), clock_.now());
    const auto saved = save_ ? save_(next) : std::expected<void, QString>{};
    if (!saved) {
        failure_ = saved.error();
        emit failureChanged();
        // The rows go back to what is stored.
        emit stateChanged();
        return false;
    }
    if (failure_) {
        failure_.reset();
        emit failureChanged();
    }
    state_ = std::move(next);
    emit stateChanged();
    scheduleReorder();
    return true;
}

void ActionItemsController::setState(const ActionState& state) {
    if (state == state_)
        return;
    state_ = state;
    emit stateChanged();
    scheduleReorder();
}

void ActionItemsController::scheduleReorder() {
    reorder_.reset();
    const QSet<QString> done = state_.completedKeys(items_);
    if (done == displayedDone_)
        return;
    QPointer<ActionItemsController> self(this);
    reorder_ = timers_.once(reorderDelay, [self, done] {
        if (!self)
            return;
        self->displayedDone_ = done;
        emit self->entriesChanged();
    });
}

void ActionItemsController::copyTask(int index) {
    if (!valid(index))
        return;
    Pasteboard::copy(items_[index].task, QStringLiteral("the action item"));
    if (notify_)
        notify_(TransientNoticeMessage{QUuid::createUuid(), L10n::text("Copied"), {}, {}});
}

void ActionItemsController::copyChecklist(int index) {
    if (!valid(index))
        return;
    Pasteboard::copy(state_.checklist({items_[index]}), QStringLiteral("the checklist"));
    if (notify_)
        notify_(TransientNoticeMessage{QUuid::createUuid(), L10n::text("Checklist Copied"), {}, {}});
}

} // namespace corvane
