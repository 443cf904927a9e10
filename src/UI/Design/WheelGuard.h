#pragma once

#include <QObject>

namespace corvane::Design {

// Turning the mouse wheel over a combo box, a slider or a spin box that does not have the keyboard
// focus scrolls the page it sits in instead of changing the control: a page scrolled past its
// controls never changes a setting. A control the user has clicked or tabbed into takes the wheel.
class WheelGuard : public QObject {
    Q_OBJECT

public:
    // Guards every such control in a scroll area of the application from now on; once per process.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace corvane::Design
