#pragma once

#include "AppModel/WindowRequest.h"
#include "UI/ViewModels/Shell/AppCommands.h"
#include "UI/ViewModels/Shell/FocusedCommandTargets.h"
#include "UI/ViewModels/Shell/WindowCommand.h"

#include <QAction>
#include <QActionGroup>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace corvane {

// The main menu as shared actions: titles, shortcuts, enabling and what each item does. Every
// main window's menu bar is built from the same actions (MainMenuBar), so the menus never
// disagree. No widgets here; tests drive the actions. Main thread only.
class MainMenuCommands : public QObject {
    Q_OBJECT

public:
    // What the menu acts on.
    struct Host : AppCommands {
        std::function<void(WindowRequest::Kind)> request;
        // Opens a file or page outside the application; whether it opened (the QA gate decides).
        std::function<bool(const QUrl&)> openExternally;
        // Where the Help README lies; empty when it cannot be found.
        std::function<QString()> readmePath;
        // The software updater: "Check for Updates…" is there only while it has its controller
        // (never on Linux, where the package manager updates Corvane).
        std::function<bool()> updaterHasController;
        std::function<bool()> canCheckForUpdates;
        std::function<void()> checkForUpdates;
        // The application's name, version and licence.
        std::function<void()> showAbout;
    };

    // One entry of a menu: an action, a separator, or a submenu of (exclusive) actions.
    struct Entry {
        QAction* action = nullptr;
        QString submenu; // the submenu's title when set
        QList<QAction*> items;
        bool isSeparator() const { return !action && submenu.isEmpty(); }
    };
    struct Menu {
        QString title;
        std::vector<Entry> entries;
    };

    MainMenuCommands(Host host, FocusedCommandTargets& targets, QObject* parent = nullptr);
    ~MainMenuCommands() override;

    // The top-level menus in order: Corvane, File, Edit, View, Call, Help. Undo, Redo and the
    // sidebar's item are found by their titles without a step or state: "Undo", "Redo", "Hide Sidebar".
    const std::vector<Menu>& menus() const { return menus_; }
    // The item with the English title (before translation), for tests and the QA hooks.
    QAction* action(const QString& englishTitle) const;

    // Re-reads titles, enabling and checks from the host and the focused records.
    void refresh();

    // The algorithms behind three items.
    void importAudio();
    void showShortcuts();
    void find();
    void openReadme();

    static inline const QList<float> playbackRates{1.0F, 1.25F, 1.5F, 2.0F};
    // The property that names an item's symbol ("trash"); the menu bar draws it beside the title.
    static constexpr char symbolProperty[] = "corvaneSymbol";
    // "1×", "1.25×" in the locale's numbers.
    static QString rateTitle(float rate, const QLocale& locale);

private:
    QAction* add(Menu& menu, const char* title, const QKeySequence& shortcut, std::function<void()> run,
                 std::optional<WindowCommand> command = std::nullopt);
    void separator(Menu& menu);
    // The focused Calls window's action, or else a request that opens the window.
    void onWindowOrRequest(std::function<void()> CallWindowActions::*action, WindowRequest::Kind kind);
    void build();
    // Follows the focused window's undo stack, whose steps name Undo and Redo.
    void watchUndoStack(QUndoStack* stack);

    Host host_;
    FocusedCommandTargets& targets_;
    std::vector<Menu> menus_;
    std::map<QString, QAction*> byTitle_;
    std::vector<std::pair<QAction*, WindowCommand>> dependent_;
    QAction* quit_ = nullptr;
    QAction* stopRecording_ = nullptr;
    QAction* checkForUpdates_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* sidebar_ = nullptr;
    QPointer<QUndoStack> watchedUndo_;
    QMetaObject::Connection undoChanged_;
    QActionGroup* rates_ = nullptr;
    QActionGroup* channels_ = nullptr;
};

} // namespace corvane
