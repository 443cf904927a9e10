#pragma once

#include "UI/Notices/NoticeView.h"
#include "UI/ViewModels/Notices/NoticePanelController.h"

#include <QPointer>

#include <functional>
#include <map>

namespace corvane {

class FloatingPanel;
class MotionPolicy;

// The notice slots in floating panels at the screen's bottom-right.
class FloatingNoticeHost : public NoticePanelHost {
public:
    // options: read each time a card is built (the text scale may have changed).
    explicit FloatingNoticeHost(std::function<NoticeView::Options()> options, MotionPolicy* motion = nullptr);
    ~FloatingNoticeHost() override;

    int build(NoticeSlot& slot, NoticePanelController& controller) override;
    QSizeF contentSize(int panel) const override;
    void move(int panel, QPointF origin, bool animated) override;
    QRectF collapse(int panel, std::function<QRectF(QSizeF)> placing) override;
    void enter(int panel) override;
    void leave(int panel, std::function<void()> done) override;
    bool isVisible(int panel) const override;
    bool isOnScreen(int panel) const override;
    void makeKey(int panel) override;
    bool reducesMotion() const override;

    FloatingPanel* panel(int id) const;

private:
    std::function<NoticeView::Options()> options_;
    MotionPolicy* motion_;
    std::map<int, QPointer<FloatingPanel>> panels_;
    // Panels playing their exit, until they are gone.
    std::map<int, QPointer<FloatingPanel>> leaving_;
    int nextID_ = 1;
};

} // namespace corvane
