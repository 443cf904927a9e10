#pragma once

#include "AppModel.h"
#include "AppModel/AudioCheckOrchestrator.h"
#include "AppModel/ConfigReloader.h"
#include "AppModel/DetectionLoop.h"
#include "AppModel/ModelParts.h"
#include "AppModel/RecordingSession.h"
#include "AppModel/RecordingSupervisor.h"
#include "Audio/CaptureController.h"

namespace corvane {

// The model's internal steps and what it keeps to itself, for tests only.
class AppModelTestProbe {
public:
    explicit AppModelTestProbe(AppModel& model) : model_(model) {}

    // The gate the model itself would apply, for a test road that records and then defers.
    bool builtInCaptureIsAllowed(const std::optional<WatchedApp>& app, const QString& entry) {
        return model_.captureIsAllowed(app, entry);
    }
    void superviseRecording() { parts().supervisor->supervise(); }
    const CallDetector& detector() { return parts().detection->detector(); }
    const DetectionConfig& detection() { return parts().config->detection(); }
    const std::optional<WatchedApp>& pendingRecordingApp() { return parts().session->pendingApp(); }
    void setPendingRecordingApp(const std::optional<WatchedApp>& app) { parts().session->setPendingApp(app); }
    CaptureController& capture() { return *parts().capture; }
    void resumeRecordingAfterProbe() { parts().audioCheck->resumeRecordingAfterProbe(); }

private:
    ModelParts& parts() { return *model_.parts_; }

    AppModel& model_;
};

} // namespace corvane
