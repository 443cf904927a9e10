#pragma once

#include "UI/ViewModels/Pill/RecordingPillController.h"

#include <QPointer>

#include <functional>
#include <map>

class QWidget;

namespace corvane {

class FloatingPanel;

// The recording pill in a floating panel that never takes the keyboard and that the user drags by
// its card. Its moves reach the controller with whether the user's drag made them.
class FloatingPillHost : public RecordingPillHost {
public:
    // makeView: the pill's card for the controller, already under its text scale root.
    explicit FloatingPillHost(std::function<QWidget*(RecordingPillController&)> makeView);
    ~FloatingPillHost() override;

    int build(RecordingPillController& controller) override;
    void orderOut(int panel) override;
    QRectF contentFrame(int panel) const override;
    std::optional<QString> screenName(int panel) const override;
    void moveTo(int panel, QPointF origin) override;
    QRectF clamp(int panel, double inset) override;
    void resize(int panel, double inset, std::function<void(QRectF)> alongside) override;
    void enter(int panel) override;
    void leave(int panel, std::function<void()> done) override;

    FloatingPanel* panel(int id) const;

private:
    std::function<QWidget*(RecordingPillController&)> makeView_;
    std::map<int, QPointer<FloatingPanel>> panels_;
    int nextID_ = 1;
};

} // namespace corvane
