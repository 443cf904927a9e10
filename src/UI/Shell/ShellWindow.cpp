#include "UI/Shell/ShellWindow.h"

#include <QWidget>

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
    setMinimumSize(shape_.minimum.expandedTo(content->minimumSizeHint()));
}

} // namespace corvane
