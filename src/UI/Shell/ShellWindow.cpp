#include "UI/Shell/ShellWindow.h"

#include <QEvent>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>

#include <algorithm>

namespace corvane {

ShellWindow::ShellWindow(const Shape& shape, QWidget* parent) : QMainWindow(parent), shape_(shape) {
    setWindowTitle(shape.title);
    setAccessibleName(shape.title);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    setCentralWidget(content);
    setMinimumSize(shape.minimum);
    resize(shape.preferred);
}

void ShellWindow::setContent(QWidget* content) {
    setCentralWidget(content);
    fitToScreen(false);
}

bool ShellWindow::event(QEvent* event) {
    // A view's minimum grows with the text scale.
    if (event->type() == QEvent::LayoutRequest && !fitting_)
        fitToScreen(false);
    return QMainWindow::event(event);
}

void ShellWindow::showEvent(QShowEvent* event) {
    // The view has its fonts now: it is polished before its window shows.
    if (!event->spontaneous()) {
        fitToScreen(!opened_);
        opened_ = true;
    }
    QMainWindow::showEvent(event);
}

void ShellWindow::fitToScreen(bool opening) {
    QWidget* content = centralWidget();
    if (!content)
        return;
    fitting_ = true;
    const QRect area = screen() ? screen()->availableGeometry() : QRect(QPoint(), size());
    const int bar = menuBar() && !menuBar()->isHidden() ? menuBar()->sizeHint().height() : 0;
    const QSize chrome(0, bar);
    const QSize viewLeast = content->minimumSizeHint().expandedTo(content->minimumSize());
    const QSize least = shape_.minimum.expandedTo(viewLeast + chrome).boundedTo(area.size());
    setMinimumSize(least);
    const bool fixed = content->minimumSize() == content->maximumSize();
    setMaximumSize(fixed ? (content->maximumSize() + chrome).boundedTo(area.size())
                         : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QSize wanted = size().expandedTo(least);
    if (opening)
        wanted = wanted.expandedTo(content->sizeHint() + chrome);
    if (fixed)
        wanted = content->maximumSize() + chrome;
    wanted = wanted.boundedTo(area.size());
    if (wanted != size()) {
        // Grown or shrunk about its centre, then moved back inside the area.
        QRect frame(QPoint(), wanted);
        frame.moveCenter(geometry().center());
        frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()));
        frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() + 1 - frame.height()));
        setGeometry(frame);
    }
    fitting_ = false;
}

} // namespace corvane
