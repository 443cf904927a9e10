#pragma once

#include <QMainWindow>
#include <QSize>
#include <QString>

namespace corvane {

// A main window of the application: its title (also its accessible name), its sizes and an
// empty central widget that the window's own view replaces.
class ShellWindow : public QMainWindow {
    Q_OBJECT

public:
    struct Shape {
        QString title;
        QSize minimum;
        QSize preferred;
    };

    explicit ShellWindow(const Shape& shape, QWidget* parent = nullptr);

    const Shape& shape() const { return shape_; }
    // Puts the view in the window; the window keeps at least the view's minimum size.
    void setContent(QWidget* content);

private:
    Shape shape_;
};

} // namespace corvane
