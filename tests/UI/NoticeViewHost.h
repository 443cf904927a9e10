#pragma once

// The notice panel's host for view tests: each slot's view as a plain widget to look at.
#include "Support/AppPreferences.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Notices/NoticeView.h"
#include "UI/ViewModels/NoticePanelController.h"

#include <map>
#include <memory>

namespace corvane::test {

struct ViewHost : NoticePanelHost {
    NoticeView::Options options{TextScale::standard, false};
    AppPreferences preferences{PreferenceStore::memory()};
    std::map<int, std::unique_ptr<NoticeView>> views;
    int nextID = 1;
    int build(NoticeSlot& slot, NoticePanelController& controller) override {
        preferences.setTextScale(options.scale.factor());
        views[nextID] = std::make_unique<NoticeView>(slot, controller, options);
        textScaleRoot(views[nextID].get(), preferences);
        return nextID++;
    }
    QSizeF contentSize(int panel) const override { return views.at(panel)->sizeHint(); }
    void move(int, QPointF, bool) override {}
    QRectF collapse(int panel, std::function<QRectF(QSizeF)> placing) override {
        return placing(views.at(panel)->sizeHint());
    }
    void enter(int) override {}
    void leave(int, std::function<void()> done) override { done(); }
    bool isVisible(int) const override { return true; }
    void makeKey(int) override {}
    bool reducesMotion() const override { return true; }
};

} // namespace corvane::test
