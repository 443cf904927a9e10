#include "UI/Shell/AppWindows.h"

#include "AppModel.h"
#include "Platform/WindowActivator.h"
#include "Support/Desktop/ExternalOpener.h"
#include "UI/Shell/MainMenuBar.h"
#include "UI/ViewModels/Shell/ActivationPolicy.h"
#include "UI/ViewModels/Shell/FocusedCommandTargets.h"
#include "UI/ViewModels/Shell/WindowPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>

namespace corvane {

ShellWindow::Shape AppWindows::shape(AppWindow window) {
    switch (window) {
    case AppWindow::calls:
        return {QStringLiteral("Calls"), QSize(960, 600), QSize(1080, 700)};
    case AppWindow::setup:
        return {QStringLiteral("Welcome to Corvane"), QSize(560, 600), QSize(560, 600)};
    case AppWindow::settings:
        // The settings view's own fixed size; the window holds it with the main menu.
        return {QStringLiteral("Corvane Settings"), QSize(620, 600), QSize(620, 600)};
    }
    return {};
}

QRect AppWindows::initialFrame(AppWindow window, const QRect& visible) {
    const QSize preferred = shape(window).preferred;
    if (window == AppWindow::calls)
        return WindowPlacement::placedInsideTheVisibleFrame(visible, preferred);
    return WindowPlacement::centred(visible, preferred);
}

AppWindows::AppWindows(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { noteFocus(now); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &AppWindows::noteFocusWindow);
}

AppWindows::~AppWindows() {
    for (auto& [kind, window] : windows_)
        delete window.data();
}

bool AppWindows::qaMode() const {
    return services_.qaMode ? services_.qaMode() : ExternalOpener::qaModeIsActive();
}

void AppWindows::registerOpeners(const QString& source) {
    if (!model_)
        return;
    std::map<AppWindow, std::function<void()>> openers;
    for (AppWindow kind : {AppWindow::calls, AppWindow::setup, AppWindow::settings}) {
        QPointer<AppWindows> self(this);
        openers[kind] = [self, kind] {
            if (self)
                self->show(kind);
        };
    }
    model_->registerWindowOpeners(openers, source);
}

ShellWindow* AppWindows::window(AppWindow kind) const {
    const auto found = windows_.find(kind);
    return found == windows_.end() ? nullptr : qobject_cast<ShellWindow*>(found->second.data());
}

QMenuBar* AppWindows::anyMenuBar() const {
    for (const auto& [kind, held] : windows_) {
        if (const ShellWindow* shown = window(kind); shown && shown->isVisible())
            return shown->menuBar();
    }
    return nullptr;
}

ShellWindow* AppWindows::make(AppWindow kind) {
    auto* made = new ShellWindow(shape(kind));
    made->setObjectName(rawValue(kind));
    if (services_.commands) {
        made->setMenuBar(MainMenuBar::build(*services_.commands, made));
        registerOpeners(QStringLiteral("the main menu"));
    }
    const QRect visible = services_.visibleArea ? services_.visibleArea()
                          : QGuiApplication::primaryScreen()
                              ? QGuiApplication::primaryScreen()->availableGeometry()
                              : QRect(0, 0, 1280, 800);
    made->setGeometry(initialFrame(kind, visible));
    // A test instance never takes the focus from the owner's desktop.
    if (qaMode())
        made->setAttribute(Qt::WA_ShowWithoutActivating);
    made->installEventFilter(this);
    windows_[kind] = made;
    if (services_.fill)
        services_.fill(kind, *made);
    return made;
}

ShellWindow* AppWindows::show(AppWindow kind) {
    ShellWindow* shown = window(kind);
    if (!shown)
        shown = make(kind);
    if (!shown->isVisible() && services_.opening)
        services_.opening(kind, shown);
    if (!shown->isVisible() && !token_.isEmpty() && services_.activator && !qaMode())
        services_.activator->beforeMap(quint64(shown->winId()), token_);
    shown->show();
    shown->raise();
    lastShown_ = shown;
    return shown;
}

QWidget* AppWindows::mainWindowOf(const QWindow* focused) const {
    if (!focused)
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != focused)
            continue;
        // A menu's popup hangs from its menu bar, a sheet or dialog from its window.
        for (QWidget* widget = top; widget; widget = widget->parentWidget())
            for (const auto& [kind, held] : windows_)
                if (held.data() == widget)
                    return widget;
    }
    return nullptr;
}

void AppWindows::noteFocusWindow(QWindow* focused) {
    // The application going to the background leaves the menu's target as it was.
    if (!services_.targets || !focused)
        return;
    const QWidget* main = mainWindowOf(focused);
    const ShellWindow* calls = callsWindow();
    services_.targets->setCallsWindowFocused(calls && main == calls);
}

bool AppWindows::eventFilter(QObject* watched, QEvent* event) {
    auto* shell = qobject_cast<ShellWindow*>(watched);
    // A window that shows or takes the focus is read at once, not at the next focus change.
    if (shell && (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)) {
        noteFocusWindow(QGuiApplication::focusWindow());
        noteFocus(QApplication::focusWidget());
    }
    if (shell && services_.policy) {
        if (event->type() == QEvent::Show) {
            const bool panel = shell->windowType() == Qt::Tool || shell->windowType() == Qt::Popup;
            services_.policy->opened(shell, shell->windowTitle(), panel, shell->windowHandle());
            if (!registeredFromAWindow_) {
                registeredFromAWindow_ = true;
                registerOpeners(QStringLiteral("a window"));
            }
        } else if (event->type() == QEvent::Close) {
            services_.policy->closed(shell);
        }
    }
    return QObject::eventFilter(watched, event);
}

bool AppWindows::callsWindowIsKey() const {
    const ShellWindow* calls = callsWindow();
    return calls && calls->isActiveWindow();
}

void AppWindows::prepare() {
    if (services_.policy)
        services_.policy->prepare();
}

void AppWindows::activate() {
    if (!lastShown_ || qaMode())
        return;
    if (services_.activator)
        services_.activator->activate(quint64(lastShown_->winId()), token_);
    token_.clear();
    lastShown_->activateWindow();
    if (QWindow* handle = lastShown_->windowHandle())
        handle->requestActivate();
}

void AppWindows::endUnusedActivation() {
    if (!token_.isEmpty() && services_.activator && !qaMode())
        services_.activator->startupComplete(token_);
    token_.clear();
}

bool AppWindows::takesText(const QWidget* widget) {
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget))
        return true;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

void AppWindows::noteFocus(QWidget* now) {
    const ShellWindow* calls = callsWindow();
    if (!model_ || !calls)
        return;
    model_->noteTextEntryFocus(now && calls->isAncestorOf(now) && takesText(now));
}

} // namespace corvane
