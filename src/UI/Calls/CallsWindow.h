#pragma once

#include "UI/Detail/KeyboardShortcutsSheet.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListView;
class QMessageBox;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QUndoStack;

namespace corvane {

class AppPreferences;
class CallRowDelegate;
class CallsListModel;
class CallsWindowController;
class EmptyState;
class FailureBlock;
class TransientNoticeController;
class TransientNoticeHost;
struct TransientNoticeMessage;
class FocusedCommandTargets;
class Timer;
class TimerScheduler;

// The Calls window's content, for the shell's central area: the sidebar with the search field,
// its scopes and the day-grouped list of calls (or its empty state), and the detail area with the
// selected call, the import failure or "Select a call", and the notice at its bottom. It draws its
// controller's and list model's state and forwards input to them.
class CallsWindow : public QWidget {
    Q_OBJECT

public:
    CallsWindow(CallsWindowController& controller, CallsListModel& list, const AppPreferences& preferences,
                TimerScheduler& timers, FocusedCommandTargets* targets = nullptr, QWidget* parent = nullptr);
    ~CallsWindow() override;

    // The window's undo history, which the Edit menu's Undo and Redo take.
    void setUndoStack(QUndoStack* stack);
    // Shows or hides the sidebar; the View menu's item says which it does.
    void toggleSidebar();

    // The area the call detail fills; until it does, a placeholder names the selected call.
    void setDetailView(QWidget* detail);

    // The detail's controls go here while a call shows.
    QToolBar* toolbar() const { return toolbar_; }
    QListView* listView() const { return list_; }
    QLineEdit* searchField() const { return search_; }
    QWidget* sidebar() const { return sidebar_; }
    TransientNoticeController& notices() const { return *notices_; }
    // Where the window's notice sits; a detail reports its bottom bar to it.
    TransientNoticeHost* noticeHost() const { return noticeHost_; }
    QMessageBox* alert() const { return alert_; }
    // The keyboard shortcuts sheet while it is up.
    KeyboardShortcutsSheet* shortcutsSheet() const { return shortcuts_; }
    // The import failure page's block, while it shows one.
    FailureBlock* importFailureBlock() const { return failureBlock_; }

    // The sidebar's list over the model, drawn by a row delegate, its rows moving when calls arrive
    // or leave (the bench builds one the same way).
    static CallRowDelegate* setUpList(QListView* list, CallsListModel& model);

    // The importer, the shortcuts and the row menu (also reached from the main menu).
    void openImporter();
    void showShortcuts();
    void showRowMenu(int row, const QPoint& globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeSidebar(const AppPreferences& preferences);
    QWidget* makeDetail();
    void keepScopesInView();
    void showEmptyState();
    void showDetail();
    void showImportFailure();
    void showSelection();
    void showAlert();
    void publishActions();
    // Gives the list the focus once after the window opened, as soon as it lists a call.
    void focusList();

    CallsWindowController& controller_;
    CallsListModel& model_;
    TimerScheduler& timers_;
    FocusedCommandTargets* targets_;
    QSplitter* splitter_ = nullptr;
    QWidget* sidebar_ = nullptr;
    QLineEdit* search_ = nullptr;
    QButtonGroup* scopes_ = nullptr;
    QStackedWidget* sidebarStack_ = nullptr;
    QListView* list_ = nullptr;
    CallRowDelegate* delegate_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    EmptyState* empty_ = nullptr;
    QStackedWidget* detailStack_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QWidget* detailPlaceholder_ = nullptr;
    QLabel* detailPlaceholderText_ = nullptr;
    QPointer<QWidget> detailView_;
    QWidget* failurePage_ = nullptr;
    FailureBlock* failureBlock_ = nullptr;
    QWidget* selectACall_ = nullptr;
    std::unique_ptr<TransientNoticeController> notices_;
    TransientNoticeHost* noticeHost_ = nullptr;
    QMessageBox* alert_ = nullptr;
    QPointer<QUndoStack> undoStack_;
    QPointer<KeyboardShortcutsSheet> shortcuts_;
    bool syncingSelection_ = false;
    bool focusListWhenListed_ = false;
};

} // namespace corvane
