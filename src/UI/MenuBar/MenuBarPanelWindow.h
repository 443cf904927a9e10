#pragma once

#include "UI/MenuBar/HeroBlock.h"
#include "UI/Panels/FloatingPanel.h"
#include "UI/ViewModels/MenuBar/MenuBarPanelLayout.h"
#include "UI/ViewModels/MenuBar/TrayController.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace corvane {

class FloatingWindows;

class AppPreferences;
class Timer;
class TimerScheduler;
class FloatingPanel;
class MenuBarPanel;
class MenuBarPanelController;

// Where the menu-bar panel opens: a frameless window under the tray icon (or at the top right of
// the screen with the pointer) that takes the keyboard, closed when another window takes it (a
// click outside), by Escape, a second click on the icon or a control that leads elsewhere. The QA harness
// shows the same view in a floating preview instead.
class MenuBarPanelWindow : public QObject, public MenuBarPanelHost {
    Q_OBJECT

public:
    struct Services {
        MenuBarPanelController* controller = nullptr; // required
        const AppPreferences* preferences = nullptr;  // required: the text scale
        HeroBlock::Services hero;
        // Where the tray icon is, in screen coordinates; empty where the tray does not say.
        std::function<QRect()> trayGeometry;
        // The QA harness's usable height.
        std::optional<double> forcedHeight;
        // The preview's resize debounce; the event loop's.
        TimerScheduler* timers = nullptr;
        // Whether a compositor shows the popup's rounded corners; the process's window system's.
        FloatingWindows* windows = nullptr;
    };

    // The preview fits its content again this long after the model's last change, 16 px in from
    // the screen's edges.
    static constexpr double previewResizeDelay = 0.15;
    static constexpr double previewInset = 16;

    explicit MenuBarPanelWindow(Services services, QObject* parent = nullptr);
    ~MenuBarPanelWindow() override;

    void togglePanel() override;
    // Opens the panel (again at its place) unless it is open.
    void open();
    void close();
    bool isOpen() const;
    QWidget* popup() const;
    MenuBarPanel* panel() const { return panel_; }

    // The panel in a floating panel that never takes the keyboard and is not dragged, at the
    // floating panels' place, for the QA harness; a preview already shown is replaced. Logs
    // "menu bar panel preview panel at x=… y=… W×H fullyVisible=…". While it shows, every change
    // of the model resizes it to its content once the changes have settled.
    FloatingPanel* showPreview();
    FloatingPanel* preview() const { return preview_; }

    // Where the popup goes for a size: MenuBarPanelLayout over the screens now.
    QRectF placement(QSizeF size) const;
    std::optional<MenuBarPanelLayout::Screen> screenFor(const QRectF& trayRect, QPointF pointer) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void previewContentChanged();

    Services services_;
    QPointer<QWidget> popup_;
    MenuBarPanel* panel_ = nullptr;
    QPointer<FloatingPanel> preview_;
    std::unique_ptr<Timer> previewResize_;
    QElapsedTimer closedAt_;
};

} // namespace corvane
