#pragma once

#include "AppModel/WindowRequest.h"
#include "Store/CallRecord.h"
#include "Store/SearchScope.h"
#include "Support/QA/DetailTab.h"
#include "Support/Setup/Failure.h"
#include "UI/ViewModels/Calls/CallWindowActions.h"
#include "UI/ViewModels/Design/TransientNoticeController.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AppModel;
class AppPreferences;
class CallStore;
class CallsWindowNotifications;
class Timer;
class TimerScheduler;
class UndoStack;

// What the Calls window shows and does, apart from drawing: the search field and its scope, the
// selection, the detail tab with the search's override, which detail content and which empty
// state show, the alert, the focused actions of the main menu, the row menu, moving a call to the
// Trash with its undo notice, and the drain of the model's window requests.
class CallsWindowController : public QObject {
    Q_OBJECT

public:
    enum class Detail { call, importFailure, selectACall };
    enum class Empty { none, noCalls, noMatches };

    // The remembered tab's preference key.
    static inline const QString tabKey = QStringLiteral("callDetailTab");

    CallsWindowController(AppModel& model, TimerScheduler& timers, UndoStack* undoStack,
                          QObject* parent = nullptr);
    ~CallsWindowController() override;

    // --- the search ---
    const QString& query() const { return query_; }
    SearchScope scope() const { return scope_; }
    // Each change asks the store to search (it waits for typing to pause).
    void setQuery(const QString& query);
    void setScope(SearchScope scope);
    // The main menu's "Find": closes the detail's find bar, takes the scope and the query when
    // given, and presents the search field.
    void searchCalls(std::optional<SearchScope> scope, std::optional<QString> query = std::nullopt);
    // Follows the posted search of the in-process notifications.
    void listen(CallsWindowNotifications& notifications);

    // --- the selection and the detail ---
    std::optional<QString> selectedCallID() const;
    std::optional<CallRecord> selectedRecord() const;
    std::optional<CallRecord> recordOf(const QString& id) const;
    // Selecting a call gives up the import failure page.
    void select(const std::optional<QString>& id);
    Detail detail() const;
    std::optional<QString> importFailure() const;
    // What the import failure page shows: the refused import's failure, with its "Import Audio…".
    std::optional<Failure> importFailureBlock() const;
    // The search's override while a query matches the selected call, else the remembered tab.
    DetailTab tab() const;
    DetailTab rememberedTab() const;
    // The user's or a command's choice: remembered, and the override is gone.
    void setTab(DetailTab tab);
    void reroute();

    // --- the sidebar's empty state ---
    Empty empty() const;
    // The texts of the empty state: "No Matches" while a query is active, else "No calls yet".
    QString emptyTitle() const;
    QString emptySymbol() const;
    QString emptyDescription() const;
    // "Import Audio…" under "No calls yet"; nothing under "No Matches".
    bool emptyOffersImport() const;

    // --- the alert over the store's last error ---
    std::optional<QString> alert() const;
    void dismissAlert();
    // Import Audio…'s filters: "Audio files" with the patterns of every audio type the system
    // knows (playlists and other lists of files left out), then "All files".
    static QStringList importFilters();
    // The file picker could not give a file.
    void pickerFailed(const QString& description);
    void importAudio(const QString& path);

    // --- the main menu and the row menu ---
    CallWindowState state() const;
    CallWindowActions actions();
    bool canCopySummary(const CallRecord& record) const;
    bool canProcessAgain(const CallRecord& record) const;
    void copySummary(const QString& id);
    void revealInFileManager(const QString& id);
    void processAgain(const QString& id);
    // Selects a neighbour when the call was selected, moves it and offers "Undo"; a failure
    // selects the call again and leaves the store's message for the alert.
    void moveToTrash(const QString& id);

    // --- window requests ---
    // Takes a snapshot of the queue and performs, on the next turn, what is still queued then.
    void drainRequests();
    void fulfil(const WindowRequest& request);
    int findRequests() const { return findRequests_; }
    // The detail's find command: one more find request.
    void requestFind();
    int findBarDismissals() const { return findBarDismissals_; }

signals:
    void queryChanged();
    void scopeChanged();
    void selectionChanged();
    void tabChanged();
    void detailChanged();
    void emptyChanged();
    void alertChanged();
    void stateChanged();
    void importRequested();
    void shortcutsRequested();
    void searchPresented();
    void findRequested();
    void findBarDismissed();
    void noticeShown(const corvane::TransientNoticeMessage& notice);

private:
    void showUndoNotice(std::optional<std::uint64_t> step);
    void setSearchTab(std::optional<DetailTab> tab);

    AppModel& model_;
    CallStore& store_;
    AppPreferences& preferences_;
    TimerScheduler& timers_;
    UndoStack* undoStack_;
    QString query_;
    SearchScope scope_ = SearchScope::all;
    std::optional<DetailTab> searchTab_;
    int findRequests_ = 0;
    int findBarDismissals_ = 0;
    std::vector<std::unique_ptr<Timer>> findTimers_;
};

} // namespace corvane
