#pragma once

#include "UI/Design/WindowMotion.h"
#include "UI/Panels/PanelPresentation.h"

#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;

namespace corvane {

class Clock;
class FloatingWindows;
class PanelSurface;
class TimerScheduler;

// What a panel uses, injected in tests; each absent one is the process's own.
struct FloatingPanelServices {
    Clock* clock = nullptr;                 // monotonic time of the click guard; the system clock
    TimerScheduler* timers = nullptr;       // the presentation's timers; the event loop's
    FloatingWindows* windows = nullptr;     // the window system; panelWindowSystem()
    std::optional<bool> qaMode;             // refuses the keyboard; QAMode::isActive()
    std::function<void(QWidget*)> activate; // takes the keyboard; QWidget::activateWindow
};

// A borderless window that floats above every window on every workspace and never takes the
// keyboard unless it allows it: the call prompt and notices, the recording pill, the menu-bar panel
// preview. Frames are content frames in panel coordinates (FloatingPanels, ScreenSet); the window
// is 8 px taller, the band below the card taking the card's shadow and its entry travel, and
// letting clicks through to the window behind. Built and placed, not shown: present() and dismiss()
// (PanelPresentation) show and hide it. Main thread only.
class FloatingPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int band = 8;
    // Presses sooner than this after presentation are dropped (a click meant for what was there).
    static constexpr double clickGuardSeconds = 0.25;
    // Presses that move this far on the pill move the window.
    static constexpr double dragThreshold = 4;

    using Services = FloatingPanelServices;

    // content is already wrapped in its text scale root by the owner.
    FloatingPanel(QWidget* content, bool allowsKey, bool dragsWindow, Services services = {});
    ~FloatingPanel() override;

    QWidget* content() const { return content_; }
    PanelSurface* surface() const { return surface_; }
    PanelPresentation& presentation() { return *presentation_; }
    bool allowsKey() const { return allowsKey_; }
    bool dragsWindow() const { return dragsWindow_; }
    bool isTranslucent() const { return translucent_; }
    // From the moment a press on a dragged panel moved far enough until the pointer is next seen
    // without the button: the moves in between are the user's.
    bool isBeingDragged() const { return dragging_; }

    QRectF contentFrame() const;
    static QRectF windowFrame(const QRectF& contentFrame);
    static QRectF contentFrameOf(const QRectF& windowFrame);

    // Re-measures the content and moves or resizes the window when a side changed by more than
    // 1 px or placing is given (placing decides the new frame; else the bottom-right corner stays),
    // kept on screen with inset. Animated with motion; returns the target frame at once.
    QRectF resize(WindowMotion motion, double inset, std::function<QRectF(QSizeF)> placing = {},
                  std::function<void(QRectF)> alongside = {});
    // Puts the content frame's origin at the point, keeping the size.
    void move(QPointF origin, bool animated);
    // Keeps the panel on a screen; returns the resulting content frame.
    QRectF clamp(double inset);

    // Restarts the click guard; the owner calls it (present() does) each time it presents the panel.
    void markPresented();
    void present();
    void dismiss(std::function<void()> completion = {});

    // Takes the keyboard, unless in QA mode, where it logs the refusal and stays non-key.
    void makeKey();

signals:
    // The window moved or changed size (a drag included).
    void frameChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool filterMouse(QEvent* event);
    void presentationMoved();
    void applyWindowSystem();
    void applyShapes();
    void setContentFrame(const QRectF& frame, std::optional<WindowMotion> motion);
    QRect qtWindowRect(const QRectF& contentFrame) const;
    QRectF cardRect() const;

    QWidget* content_;
    bool allowsKey_;
    bool dragsWindow_;
    bool qaMode_;
    Clock& clock_;
    FloatingWindows& windows_;
    bool translucent_ = false;
    PanelSurface* surface_ = nullptr;
    PanelPresentation* presentation_ = nullptr;
    std::int64_t presentedAt_ = 0;
    std::function<void(QWidget*)> activate_;
    QPixmap snapshot_;
    // While a transition runs the live card stays, invisible, under the moving picture of it, so
    // that clicks reach its controls.
    QGraphicsOpacityEffect* hider_ = nullptr;
    bool hidden_ = false;
    // The pill drag.
    std::optional<QPointF> pressedAt_;
    QPointer<QWidget> pressedWidget_;
    std::optional<QPoint> manualDragOffset_;
    bool swallowRelease_ = false;
    bool dragging_ = false;
};

} // namespace corvane
