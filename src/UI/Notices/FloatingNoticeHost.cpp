#include "UI/Notices/FloatingNoticeHost.h"

#include "Support/App/AppPreferences.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Panels/FloatingPanel.h"

#include <utility>

namespace corvane {

FloatingNoticeHost::FloatingNoticeHost(std::function<NoticeView::Options()> options, MotionPolicy* motion)
    : options_(std::move(options)), motion_(motion) {}

FloatingNoticeHost::~FloatingNoticeHost() {
    for (auto& [id, panel] : panels_)
        delete panel.data();
    // Their exits end with them, so no completion comes back here.
    for (auto& [id, panel] : std::exchange(leaving_, {}))
        delete panel.data();
}

FloatingPanel* FloatingNoticeHost::panel(int id) const {
    const auto found = panels_.find(id);
    return found == panels_.end() ? nullptr : found->second.data();
}

int FloatingNoticeHost::build(NoticeSlot& slot, NoticePanelController& controller) {
    auto* view =
        new NoticeView(slot, controller,
                       options_ ? options_() : NoticeView::Options{TextScale::standard, false, std::nullopt});
    textScaleRoot(view, AppPreferences::shared());
    auto* window = new FloatingPanel(view, true, false);
    window->setWindowTitle(slot.notice().title);
    const int id = nextID_++;
    panels_[id] = window;
    return id;
}

QSizeF FloatingNoticeHost::contentSize(int id) const {
    FloatingPanel* window = panel(id);
    if (!window)
        return {};
    window->content()->adjustSize();
    return window->content()->sizeHint();
}

void FloatingNoticeHost::move(int id, QPointF origin, bool animated) {
    if (FloatingPanel* window = panel(id))
        window->move(origin, animated);
}

QRectF FloatingNoticeHost::collapse(int id, std::function<QRectF(QSizeF)> placing) {
    FloatingPanel* window = panel(id);
    return window ? window->resize(WindowMotion::promptCollapse, 16, std::move(placing)) : QRectF();
}

void FloatingNoticeHost::enter(int id) {
    if (FloatingPanel* window = panel(id))
        window->present();
}

void FloatingNoticeHost::leave(int id, std::function<void()> done) {
    FloatingPanel* window = panel(id);
    panels_.erase(id);
    if (!window) {
        if (done)
            done();
        return;
    }
    leaving_[id] = window;
    window->dismiss([this, id, window, done = std::move(done)] {
        leaving_.erase(id);
        window->deleteLater();
        if (done)
            done();
    });
}

bool FloatingNoticeHost::isVisible(int id) const {
    FloatingPanel* window = panel(id);
    return window && window->isVisible();
}

bool FloatingNoticeHost::isOnScreen(int id) const {
    if (isVisible(id))
        return true;
    const auto found = leaving_.find(id);
    return found != leaving_.end() && found->second && found->second->isVisible();
}

void FloatingNoticeHost::makeKey(int id) {
    if (FloatingPanel* window = panel(id))
        window->makeKey();
}

bool FloatingNoticeHost::reducesMotion() const {
    return (motion_ ? *motion_ : MotionPolicy::shared()).options().reducesMotion;
}

} // namespace corvane
