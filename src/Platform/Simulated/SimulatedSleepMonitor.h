#pragma once

#include "Platform/SleepMonitor.h"

namespace corvane {

// Sleep and wake that tests post; it counts holds.
class SimulatedSleepMonitor : public SleepMonitor {
    Q_OBJECT

public:
    using SleepMonitor::SleepMonitor;

    void holdSleep() override {
        if (!holding_)
            ++holds_;
        holding_ = true;
    }
    void releaseSleep() override { holding_ = false; }
    bool isHoldingSleep() const override { return holding_; }
    int holdCount() const { return holds_; }

private:
    bool holding_ = false;
    int holds_ = 0;
};

} // namespace corvane
