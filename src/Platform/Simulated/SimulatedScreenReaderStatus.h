#pragma once

#include "Platform/ScreenReaderStatus.h"

namespace corvane {

// A screen reader that runs when the test says so.
class SimulatedScreenReaderStatus final : public ScreenReaderStatus {
    Q_OBJECT

public:
    explicit SimulatedScreenReaderStatus(bool running = false) : running_(running) {}

    bool isRunning() const override { return running_; }
    void setRunning(bool running) {
        if (running == running_)
            return;
        running_ = running;
        emit changed();
    }

private:
    bool running_;
};

} // namespace corvane
