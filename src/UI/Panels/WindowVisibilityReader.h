#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;
class QWindow;

namespace corvane {

// Tells a view whether its window can be seen: shown, exposed (not unmapped, and on X11 not fully
// covered where the server says so) and not minimized. The first report comes as soon as the widget
// is in a shown window; later ones only on a change. It follows the widget into another window;
// nothing is reported on leaving one, and replacing the callback reports nothing. Main thread only.
class WindowVisibilityReader : public QObject {
    Q_OBJECT

public:
    using Changed = std::function<void(bool visible)>;

    // Becomes a child of widget.
    WindowVisibilityReader(QWidget* widget, Changed changed);

    void setChanged(Changed changed) { changed_ = std::move(changed); }
    std::optional<bool> lastReported() const { return lastReported_; }

    static bool isVisible(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(bool reportNow = true);
    void report();

    QWidget* widget_;
    Changed changed_;
    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    std::optional<bool> lastReported_;
};

} // namespace corvane
