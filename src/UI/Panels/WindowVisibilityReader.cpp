#include "UI/Panels/WindowVisibilityReader.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace corvane {

WindowVisibilityReader::WindowVisibilityReader(QWidget* widget, Changed changed)
    : QObject(widget), widget_(widget), changed_(std::move(changed)) {
    widget_->installEventFilter(this);
    follow();
}

bool WindowVisibilityReader::isVisible(const QWidget* window) {
    if (!window || !window->isVisible() || window->isMinimized())
        return false;
    const QWindow* handle = window->windowHandle();
    return handle && handle->isExposed();
}

void WindowVisibilityReader::follow(bool reportNow) {
    QWidget* window = widget_->window();
    if (window == widget_ && !widget_->isWindow())
        window = nullptr;
    if (window != window_) {
        if (window_ && window_ != widget_)
            window_->removeEventFilter(this);
        if (handle_)
            handle_->removeEventFilter(this);
        window_ = window;
        handle_ = nullptr;
        if (window_ && window_ != widget_)
            window_->installEventFilter(this);
    }
    // The native window may come later than the widget's move into the window.
    if (window_ && window_->windowHandle() != handle_) {
        if (handle_)
            handle_->removeEventFilter(this);
        handle_ = window_->windowHandle();
        if (handle_)
            handle_->installEventFilter(this);
    }
    if (reportNow)
        report();
}

void WindowVisibilityReader::report() {
    // Only in a window that is or was shown: no assumption before.
    if (!window_ || !handle_)
        return;
    const bool visible = isVisible(window_);
    // A window being shown is not yet mapped: its exposure gives the first answer.
    if (!lastReported_ && !visible && window_->isVisible())
        return;
    if (lastReported_ == visible)
        return;
    lastReported_ = visible;
    if (changed_)
        changed_(visible);
}

bool WindowVisibilityReader::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        if (watched == widget_)
            follow();
        break;
    case QEvent::Show:
        // Sent before the native window maps, while its exposure may still be the old one: the
        // coming Expose answers.
        if (watched == window_)
            follow(false);
        break;
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::Expose:
        if (watched == window_ || watched == handle_ || watched == widget_)
            follow();
        break;
    case QEvent::WinIdChange:
    case QEvent::PlatformSurface:
        // A native window made during show(): followed, answered by its exposure.
        if (watched == window_ || watched == handle_ || watched == widget_)
            follow(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace corvane
