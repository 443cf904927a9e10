#pragma once

#include "AppModelServices.h"
#include "UI/Shell/ShellWindow.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <map>

class QMenuBar;
class QWidget;
class QWindow;

namespace corvane {

class ActivationPolicy;
class AppModel;
class FocusedCommandTargets;
class MainMenuCommands;
class WindowActivator;

// The application's three main windows: each made on first use and kept while it lives, with the
// main menu, the activation bookkeeping and its opener registered with the model. Implements the
// model's window state and activation seams. Main thread only.
class AppWindows : public QObject, public WindowState, public WindowActivation {
    Q_OBJECT

public:
    struct Services {
        ActivationPolicy* policy = nullptr;
        WindowActivator* activator = nullptr;
        MainMenuCommands* commands = nullptr;
        FocusedCommandTargets* targets = nullptr;
        // The visible area windows are placed in; empty: the primary screen's available area.
        std::function<QRect()> visibleArea;
        std::function<bool()> qaMode; // empty: ExternalOpener's reading
        // Each opening of a window that was not shown, before it shows: the setup window builds
        // its content anew there.
        std::function<void(AppWindow, ShellWindow*)> opening;
        // Gives a window made from now on its content (the Calls window its list and detail).
        std::function<void(AppWindow, ShellWindow&)> fill;
    };

    static ShellWindow::Shape shape(AppWindow window);
    // A window's initial frame on the visible area.
    static QRect initialFrame(AppWindow window, const QRect& visible);

    explicit AppWindows(Services services, QObject* parent = nullptr);
    ~AppWindows() override;

    void setModel(AppModel* model) { model_ = model; }
    // Every window made from now on carries the main menu.
    void setCommands(MainMenuCommands* commands) { services_.commands = commands; }
    void setOpening(std::function<void(AppWindow, ShellWindow*)> opening) {
        services_.opening = std::move(opening);
    }
    // Hands the openers to the model; source names who asks ("the main menu", "a window", ...).
    void registerOpeners(const QString& source);

    // Shows, raises and returns the window, making it on first use; never a second one.
    ShellWindow* show(AppWindow window);
    ShellWindow* window(AppWindow window) const;
    // The Calls window while it exists.
    ShellWindow* callsWindow() const { return window(AppWindow::calls); }
    // Any main window's menu bar, for the QA menu dump.
    QMenuBar* anyMenuBar() const;

    // The desktop's token of a later launch; the next window that opens uses it.
    void setActivationToken(const QString& token) { token_ = token; }
    // A token that no window took (the launch opened none) only ends the desktop's startup
    // feedback, so that its busy cursor stops.
    void endUnusedActivation();

    bool callsWindowIsKey() const override;
    void prepare() override;
    void activate() override;

    // Whether the widget takes typed text: a line edit, an editable text view or combo box.
    static bool takesText(const QWidget* widget);

private:
    ShellWindow* make(AppWindow window);
    void noteFocus(QWidget* now);
    // The menu acts on the main window that has the focus, or whose menu, popup or sheet has it.
    void noteFocusWindow(QWindow* focused);
    QWidget* mainWindowOf(const QWindow* focused) const;
    bool qaMode() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    Services services_;
    AppModel* model_ = nullptr;
    // Held as widgets: focus changes reach us while a window is half destroyed, when it is no
    // longer a ShellWindow (window() then answers none).
    std::map<AppWindow, QPointer<QWidget>> windows_;
    QPointer<QWidget> lastShown_;
    QString token_;
    bool registeredFromAWindow_ = false;
};

} // namespace corvane
