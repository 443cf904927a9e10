#include "UI/Pill/FloatingPillHost.h"

#include "Support/Foundation/L10n.h"
#include "UI/Panels/FloatingPanel.h"
#include "UI/ViewModels/Panels/FloatingPanels.h"

#include <QScreen>

namespace corvane {

FloatingPillHost::FloatingPillHost(std::function<QWidget*(RecordingPillController&)> makeView)
    : makeView_(std::move(makeView)) {}

FloatingPillHost::~FloatingPillHost() {
    for (auto& [id, panel] : panels_)
        delete panel.data();
}

FloatingPanel* FloatingPillHost::panel(int id) const {
    const auto found = panels_.find(id);
    return found == panels_.end() ? nullptr : found->second.data();
}

int FloatingPillHost::build(RecordingPillController& controller) {
    auto* window = new FloatingPanel(makeView_(controller), false, true);
    window->setWindowTitle(L10n::text("Corvane"));
    const int id = nextID_++;
    panels_[id] = window;
    QPointer<RecordingPillController> owner(&controller);
    QObject::connect(window, &FloatingPanel::frameChanged, &controller, [owner, window, id] {
        if (owner)
            owner->panelMoved(id, window->isBeingDragged());
    });
    return id;
}

void FloatingPillHost::orderOut(int id) {
    FloatingPanel* window = panel(id);
    panels_.erase(id);
    if (!window)
        return;
    window->hide();
    window->deleteLater();
}

QRectF FloatingPillHost::contentFrame(int id) const {
    FloatingPanel* window = panel(id);
    return window ? window->contentFrame() : QRectF();
}

std::optional<QString> FloatingPillHost::screenName(int id) const {
    FloatingPanel* window = panel(id);
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen || screen->name().isEmpty())
        return std::nullopt;
    return screen->name();
}

void FloatingPillHost::moveTo(int id, QPointF origin) {
    if (FloatingPanel* window = panel(id))
        window->move(origin, false);
}

QRectF FloatingPillHost::clamp(int id, double inset) {
    FloatingPanel* window = panel(id);
    return window ? window->clamp(inset) : QRectF();
}

void FloatingPillHost::resize(int id, double inset, std::function<void(QRectF)> alongside) {
    if (FloatingPanel* window = panel(id))
        window->resize(WindowMotion::pillResize, inset, {}, std::move(alongside));
}

void FloatingPillHost::enter(int id) {
    FloatingPanel* window = panel(id);
    if (!window)
        return;
    window->present();
    FloatingPanels::logPresentation(window->contentFrame(), QStringLiteral("recording pill"));
}

void FloatingPillHost::leave(int id, std::function<void()> done) {
    FloatingPanel* window = panel(id);
    if (!window) {
        panels_.erase(id);
        if (done)
            done();
        return;
    }
    // Kept until its exit ends, so that a new recording can take it off screen at once.
    window->dismiss([this, id, window, done = std::move(done)] {
        // Shown again before its exit ended: the pill stays, taken by the new recording.
        if (!window->isVisible()) {
            if (panel(id) == window)
                panels_.erase(id);
            window->deleteLater();
        }
        if (done)
            done();
    });
}

} // namespace corvane
