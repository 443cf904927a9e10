#pragma once

#include <QMainWindow>
#include <QSize>
#include <QString>

namespace corvane {

// A main window of the application: its title (also its accessible name), its sizes and an
// empty central widget that the window's own view replaces. It stays inside its screen's
// available area: its minimum is the shape's or the view's at the current text scale, whichever
// is larger, but never more than that area; it opens at least as large as the view asks; a view
// of a fixed size makes a window of a fixed size.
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

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The window's size for the view's sizes now, inside the screen's area; on the first showing
    // it grows to what the view prefers.
    void fitToScreen(bool opening);

    Shape shape_;
    bool fitting_ = false;
    bool opened_ = false;
};

} // namespace corvane
