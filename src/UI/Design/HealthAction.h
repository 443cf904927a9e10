#pragma once

#include "UI/Design/ShapeAwareButton.h"

namespace corvane {

class HealthLineModel;

// The health line's one button, "Fix…" or "Check Setup…", as a link; the menu-bar panel's hero
// places it by itself.
class HealthAction : public ShapeAwareButton {
    Q_OBJECT

public:
    explicit HealthAction(HealthLineModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    HealthLineModel& model_;
};

} // namespace corvane
