#pragma once

namespace corvane {

struct ModelParts;

// Sleep suspends detection after stopping the recording within a bounded wait, waking starts a
// fresh detection cycle, and quitting stops what the model owns within fixed limits, after which
// late results and new starts do nothing.
class SleepWakeQuit {
public:
    static constexpr double stopBeforeSleepSeconds = 3.0;

    explicit SleepWakeQuit(ModelParts& parts);

    void prepareForSleep();
    void resumeAfterWake();
    void prepareToQuit();

    bool isTerminating() const { return isTerminating_; }
    bool detectionSuspended() const { return detectionSuspended_; }

private:
    ModelParts& parts_;
    bool detectionSuspended_ = false;
    bool isTerminating_ = false;
};

} // namespace corvane
