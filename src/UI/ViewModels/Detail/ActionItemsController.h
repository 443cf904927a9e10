#pragma once

#include "Store/ActionState.h"
#include "Store/CallSummary.h"
#include "UI/ViewModels/Design/TransientNoticeController.h"
#include "UI/ViewModels/Detail/ActionChecklistEntry.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class CallStore;
class Clock;
class Timer;
class TimerScheduler;

// The checklist of a summary's action items, apart from drawing: which items are ticked, where
// each line stands, ticking (one item, or all with the modifier), marking all, and copying an
// item. It never changes the done state by itself: every change goes to its save function and
// is taken only when that succeeds. Lines move 0.3 s after the last tick, so a ticked item is
// struck through at once and joins "Completed" a moment later.
class ActionItemsController : public QObject {
    Q_OBJECT

public:
    // The checklist's place in the summary, which the call detail scrolls to.
    static inline const QString scrollAnchor = QStringLiteral("action-items");
    static constexpr double reorderDelay = 0.3;

    // Writes a changed state; the error text when it could not.
    using Save = std::function<std::expected<void, QString>(const ActionState& state)>;
    using Notify = std::function<void(const TransientNoticeMessage& notice)>;

    ActionItemsController(QList<CallSummary::ActionItem> items, QString ownerName, ActionState state,
                          Save save, Notify notify, const Clock& clock, TimerScheduler& timers,
                          QObject* parent = nullptr);
    ~ActionItemsController() override;

    // Saves through CallStore::saveActions for the call; a failure gives the store's message.
    static Save storeSaver(CallStore& store, const QString& callID);

    const QList<CallSummary::ActionItem>& items() const { return items_; }
    const QString& ownerName() const { return ownerName_; }
    const ActionState& state() const { return state_; }
    // The keys laid out under "Completed"; they follow the state 0.3 s late.
    const QSet<QString>& displayedDone() const { return displayedDone_; }
    // The lines as they stand now.
    QList<ActionChecklistEntry> entries() const;
    bool isDone(int index) const;
    bool allDone() const;
    bool reorderPending() const;
    // The last save's error, until a save succeeds.
    const std::optional<QString>& failure() const { return failure_; }

    // What a line shows and says.
    QString title(const ActionChecklistEntry& entry) const;
    // The task, or "owner · task" once the item stands under "Completed".
    QString rowText(int index) const;
    // "Due <due>", or empty without a due text.
    static QString dueLine(const CallSummary::ActionItem& item);
    // "task, owner" or "task, owner, due <due>".
    static QString accessibleName(const CallSummary::ActionItem& item);

    // A tick of the item at index to done; allItems sets every item (the modifier held).
    void setDone(int index, bool done, bool allItems = false);
    void markAll(bool done);
    // The state read afresh from the call's file; lines move to it after the delay.
    void setState(const ActionState& state);

    void copyTask(int index);
    void copyChecklist(int index);

signals:
    // The ticks changed (rows are struck through or not).
    void stateChanged();
    // The lines moved.
    void entriesChanged();
    void failureChanged();

private:
    bool save(const QStringList& keys, bool done);
    void scheduleReorder();
    QSet<QString> validKeys() const;
    bool valid(int index) const { return index >= 0 && index < items_.size(); }

    QList<CallSummary::ActionItem> items_;
    QString ownerName_;
    ActionState state_;
    Save save_;
    Notify notify_;
    const Clock& clock_;
    TimerScheduler& timers_;
    QSet<QString> displayedDone_;
    std::unique_ptr<Timer> reorder_;
    std::optional<QString> failure_;
};

} // namespace corvane
