#pragma once

#include "UI/ViewModels/Shell/AppCommands.h"

#include <QAction>
#include <QList>
#include <QObject>

#include <functional>

namespace corvane {

class AppPreferences;

// The menu-bar panel that a click on the tray icon shows; filled by the menu bar panel's work.
class MenuBarPanelHost {
public:
    virtual ~MenuBarPanelHost() = default;
    virtual void togglePanel() = 0;
};

// The tray item: whether it is inserted, its menu and what a click does. No widgets. Main thread only.
class TrayController : public QObject {
    Q_OBJECT

public:
    struct Host : AppCommands {
        MenuBarPanelHost* panel = nullptr; // null: a click opens the Calls window
    };

    TrayController(Host host, AppPreferences& preferences, QObject* parent = nullptr);

    // Inserted while "showMenuBar" holds, and always before setup has been completed.
    bool isInserted() const;
    // The user removed (false) or asked back (true) the item; stored only once setup is completed.
    void setInserted(bool inserted);

    // Show Calls, Stop Recording, Settings…, Run Setup Again…, a separator (null) and the quit item.
    const QList<QAction*>& menu() const { return menu_; }
    QAction* quitAction() const { return quit_; }
    QAction* stopRecordingAction() const { return stop_; }

    // A click on the icon.
    void activated();
    // Re-reads the titles and enabling from the host.
    void refresh();

signals:
    void insertedChanged();

private:
    QAction* add(const char* title, std::function<void()> run);

    Host host_;
    AppPreferences& preferences_;
    QList<QAction*> menu_;
    QAction* stop_ = nullptr;
    QAction* quit_ = nullptr;
    bool inserted_ = false;
};

} // namespace corvane
