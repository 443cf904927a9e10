#pragma once

#include "AppModel/PillRow.h"
#include "Audio/MicrophoneAuthorization.h"
#include "Audio/RecordingHealth.h"
#include "Support/Config/CorvaneConfig.h"
#include "Support/Foundation/Date.h"

#include <QObject>

#include <optional>

namespace corvane {

struct ModelParts;

// Watches the running recording on every tick: derives the two tracks' health and announces new
// problems, stores the system-audio proof, counts down a silent manual recording and stops it,
// stops any recording beyond the 4-hour limit, and derives the pill's extra row.
class RecordingSupervisor : public QObject {
    Q_OBJECT

public:
    explicit RecordingSupervisor(ModelParts& parts);

    // Timings, fixed once first read: the QA override when set, else the default.
    static double secondsBeforeAskingToVerifyCallAudio(); // 30 s, CORVANE_TEST_VERIFY_AFTER
    static double longestRecording();                     // 14400 s, CORVANE_TEST_RECORDING_LIMIT

    // The pill's extra row: a lane's problem first (the microphone's before the call's), then the
    // unverified call audio, the silence countdown and the consent reminder.
    static std::optional<PillRow> pillRowFor(const RecordingHealth& health,
                                             std::optional<int> autoStopRemaining,
                                             std::optional<ConsentRow> consent);

    // One supervision pass.
    void supervise();
    void superviseSilence(const std::optional<WatchedApp>& app);
    void refreshPillRow();
    // A surface lets the user keep a silent recording going.
    void keepRecordingThroughSilence();
    MicrophoneAuthorization microphoneAuthorization() const;

    // A new recording starts with clear health and the silence counted from now.
    void beginRecording();
    // The presentation ended: no health, no countdown.
    void endRecording();

    const RecordingHealth& health() const { return health_; }
    const std::optional<PillRow>& pillRow() const { return pillRow_; }
    const std::optional<int>& autoStopRemaining() const { return autoStopRemaining_; }
    Date lastActivityAt() const { return lastActivityAt_; }

signals:
    void healthChanged();
    void pillRowChanged();
    void autoStopRemainingChanged();

private:
    void setHealth(RecordingHealth health);
    void setAutoStopRemaining(std::optional<int> remaining);

    ModelParts& parts_;
    RecordingHealth health_;
    std::optional<PillRow> pillRow_;
    std::optional<int> autoStopRemaining_;
    Date lastActivityAt_;
};

} // namespace corvane
