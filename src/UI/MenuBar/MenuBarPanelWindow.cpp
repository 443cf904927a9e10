#include "UI/MenuBar/MenuBarPanelWindow.h"

#include "Platform/FloatingWindows.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/TimerScheduler.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/MenuBar/MenuBarPanel.h"
#include "UI/Panels/FloatingPanel.h"
#include "UI/Panels/PanelWindowSystem.h"
#include "UI/ViewModels/MenuBar/MenuBarPanelController.h"
#include "UI/ViewModels/Panels/FloatingPanels.h"

#include <QBoxLayout>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace corvane {

namespace {

constexpr double cornerRadius = 12;
// A press on the tray icon closes the popup before the click reaches the icon: a click that
// comes this soon after is the same one.
constexpr qint64 secondClickMs = 300;

// The popup's window: the panel on a rounded card in the window colour. A tool window rather
// than a Qt popup, which assistive technologies never see; it closes when it loses activation.
// Without a compositor a translucent window shows black where it is clear: the card is square.
class PanelPopup : public QWidget {
public:
    explicit PanelPopup(bool translucent)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          radius_(translucent ? cornerRadius : 0) {
        setAttribute(Qt::WA_TranslucentBackground, translucent);
        setWindowTitle(L10n::text("Corvane"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }

private:
    double radius_;
};

QList<MenuBarPanelLayout::Screen> screens() {
    QList<MenuBarPanelLayout::Screen> list;
    for (QScreen* screen : QGuiApplication::screens())
        list << MenuBarPanelLayout::Screen{QRectF(screen->geometry()), QRectF(screen->availableGeometry())};
    return list;
}

} // namespace

MenuBarPanelWindow::MenuBarPanelWindow(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    connect(services_.controller, &MenuBarPanelController::closeRequested, this, &MenuBarPanelWindow::close);
}

MenuBarPanelWindow::~MenuBarPanelWindow() {
    delete popup_.data();
    delete preview_.data();
}

QWidget* MenuBarPanelWindow::popup() const {
    return popup_.data();
}

bool MenuBarPanelWindow::isOpen() const {
    return popup_ && popup_->isVisible();
}

void MenuBarPanelWindow::build() {
    if (popup_)
        return;
    FloatingWindows& windows = services_.windows ? *services_.windows : panelWindowSystem();
    auto* window = new PanelPopup(windows.compositorRunning());
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    panel_ = new MenuBarPanel(*services_.controller, services_.hero, window);
    layout->addWidget(panel_);
    textScaleRoot(window, *services_.preferences);
    window->installEventFilter(this);
    popup_ = window;
}

std::optional<MenuBarPanelLayout::Screen> MenuBarPanelWindow::screenFor(const QRectF& trayRect,
                                                                        QPointF pointer) const {
    const auto list = screens();
    if (list.isEmpty())
        return std::nullopt;
    const QPointF at = trayRect.isEmpty() ? pointer : trayRect.center();
    for (const auto& screen : list)
        if (screen.geometry.contains(at))
            return screen;
    return list.first();
}

QRectF MenuBarPanelWindow::placement(QSizeF size) const {
    const QRectF tray = services_.trayGeometry ? QRectF(services_.trayGeometry()) : QRectF();
    return MenuBarPanelLayout::place(tray, screens(), QPointF(QCursor::pos()), size, services_.forcedHeight);
}

void MenuBarPanelWindow::open() {
    build();
    if (popup_->isVisible())
        return;
    const QRectF tray = services_.trayGeometry ? QRectF(services_.trayGeometry()) : QRectF();
    const auto screen = screenFor(tray, QPointF(QCursor::pos()));
    panel_->setUsableHeight(MenuBarPanelLayout::maximumHeight(
        screen ? screen->available : QRectF(0, 0, 0, 1e9), services_.forcedHeight));
    popup_->layout()->activate();
    popup_->adjustSize();
    const QRectF frame = placement(QSizeF(popup_->sizeHint()));
    popup_->setGeometry(frame.toAlignedRect());
    popup_->show();
    popup_->raise();
    popup_->activateWindow();
    Log::info(QStringLiteral("menu-bar panel: opened at x=%1 y=%2 %3x%4")
                  .arg(frame.x())
                  .arg(frame.y())
                  .arg(frame.width())
                  .arg(frame.height()));
}

void MenuBarPanelWindow::close() {
    if (popup_ && popup_->isVisible())
        popup_->hide();
}

void MenuBarPanelWindow::togglePanel() {
    if (isOpen()) {
        close();
        return;
    }
    if (closedAt_.isValid() && closedAt_.elapsed() < secondClickMs) {
        closedAt_.invalidate();
        return;
    }
    open();
}

bool MenuBarPanelWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == popup_) {
        if (event->type() == QEvent::Hide)
            closedAt_.start();
        // A click anywhere else (the tray icon too) takes the activation away.
        if (event->type() == QEvent::WindowDeactivate && popup_->isVisible())
            close();
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

FloatingPanel* MenuBarPanelWindow::showPreview() {
    delete preview_.data();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new MenuBarPanel(*services_.controller, services_.hero, content);
    layout->addWidget(view);
    textScaleRoot(content, *services_.preferences);
    const auto screen = screenFor(QRectF(), QPointF(QCursor::pos()));
    view->setUsableHeight(MenuBarPanelLayout::maximumHeight(screen ? screen->available : QRectF(0, 0, 0, 1e9),
                                                            services_.forcedHeight));
    content->adjustSize();
    auto* window = new FloatingPanel(content, false, false);
    window->setWindowTitle(L10n::text("Corvane"));
    window->present();
    FloatingPanels::logPresentation(window->contentFrame(), QStringLiteral("menu bar panel preview"));
    preview_ = window;
    MenuBarPanelController* controller = services_.controller;
    for (auto signal : {&MenuBarPanelController::heroStateChanged, &MenuBarPanelController::heroChanged,
                        &MenuBarPanelController::recentChanged, &MenuBarPanelController::quitTitleChanged})
        connect(controller, signal, window, [this] { previewContentChanged(); });
    // Measured before its first layout pass; fitted again once that has run.
    previewContentChanged();
    return window;
}

void MenuBarPanelWindow::previewContentChanged() {
    // A new change restarts the wait, so a list that changes row by row is measured once.
    TimerScheduler& timers = services_.timers ? *services_.timers : TimerScheduler::main();
    previewResize_ = timers.once(previewResizeDelay, [this] {
        if (!preview_)
            return;
        if (QLayout* layout = preview_->content()->layout())
            layout->activate();
        preview_->resize(WindowMotion::instant, previewInset);
    });
}

} // namespace corvane
