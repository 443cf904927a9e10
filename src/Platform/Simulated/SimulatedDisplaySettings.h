#pragma once

#include "Platform/DisplaySettings.h"

namespace corvane {

// Display settings that tests set. Every set, and notify(), emits changed() like a desktop's
// notification, even when nothing differs.
class SimulatedDisplaySettings : public DisplaySettings {
    Q_OBJECT

public:
    using DisplaySettings::DisplaySettings;

    Values values() const override { return values_; }
    bool isSettled() const override { return true; }

    void set(const Values& values) {
        values_ = values;
        emit changed();
    }
    void setReducesMotion(bool on) { set(with(&Values::reducesMotion, on)); }
    void setIncreasesContrast(bool on) { set(with(&Values::increasesContrast, on)); }
    void setReducesTransparency(bool on) { set(with(&Values::reducesTransparency, on)); }
    void setShowsButtonShapes(bool on) { set(with(&Values::showsButtonShapes, on)); }
    // A change notification that changes nothing.
    void notify() { emit changed(); }

private:
    Values with(bool Values::*field, bool on) const {
        Values next = values_;
        next.*field = on;
        return next;
    }

    Values values_;
};

} // namespace corvane
