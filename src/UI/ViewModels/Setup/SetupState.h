#pragma once

#include "Audio/MicrophoneAuthorization.h"
#include "Support/Setup/NotificationRowStatus.h"
#include "UI/ViewModels/Setup/AudioCheckPhase.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace corvane {

class Timer;
class TimerScheduler;

// What one opening of the setup window remembers: the page, the microphone as last read, the two
// audio checks, the notifications row and a pending automatic advance. Main thread only.
class SetupState : public QObject {
    Q_OBJECT
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool requestingMicrophone READ requestingMicrophone WRITE setRequestingMicrophone NOTIFY
                   requestingMicrophoneChanged)
    Q_PROPERTY(bool trackTestCelebrated READ trackTestCelebrated WRITE setTrackTestCelebrated NOTIFY
                   trackTestCelebratedChanged)

public:
    static constexpr int pageCount = 4;
    static constexpr double advanceDelaySeconds = 0.6;

    // liveMicrophone reads the sound server's answer afresh; the QA override, when set, wins over it.
    SetupState(int page, MicrophoneAuthorization microphone, NotificationRowStatus notifications,
               TimerScheduler& timers, std::function<MicrophoneAuthorization()> liveMicrophone,
               QObject* parent = nullptr);
    ~SetupState() override;

    int page() const { return page_; }
    void setPage(int page);
    MicrophoneAuthorization microphone() const { return microphone_; }
    void setMicrophone(MicrophoneAuthorization microphone);
    bool requestingMicrophone() const { return requestingMicrophone_; }
    void setRequestingMicrophone(bool requesting);
    const AudioCheckPhase& callAudioCheck() const { return callAudioCheck_; }
    void setCallAudioCheck(AudioCheckPhase phase);
    const AudioCheckPhase& trackTest() const { return trackTest_; }
    void setTrackTest(AudioCheckPhase phase);
    bool trackTestCelebrated() const { return trackTestCelebrated_; }
    void setTrackTestCelebrated(bool celebrated);
    NotificationRowStatus notifications() const { return notifications_; }
    void setNotifications(NotificationRowStatus status);

    // The QA override when set, else the live reading.
    MicrophoneAuthorization effectiveMicrophone() const;
    bool microphoneIsDenied() const { return effectiveMicrophone() == MicrophoneAuthorization::denied; }

    bool isBusy() const;
    // Stored as authorized and not taken back since.
    bool microphoneIsGranted() const;
    // English keys: "Denied", "Granted", "Waiting".
    QString microphoneLabel() const;
    // English keys: "Continue", "Continue Anyway", "Check Again", "Done".
    QString primaryLabel(bool callAudioIsVerified) const;
    // Localized, the page clamped into 0…3; appNames fills the last page's title.
    static QString title(int page, const QString& appNames);
    // Localized "Step N of 4, <title>".
    QString announcement(const QString& appNames) const;

    // Moves to `to` 0.6 s from now so the user sees the row turn first. Under assistive navigation
    // nothing happens: the user moves on with the button.
    void advanceOnceTheRowIsSeen(int to, bool assistiveNavigation);
    void cancelScheduledAdvance();
    bool hasScheduledAdvance() const { return scheduledAdvance_ != nullptr; }

signals:
    void pageChanged();
    void microphoneChanged();
    void requestingMicrophoneChanged();
    void callAudioCheckChanged();
    void trackTestChanged();
    void trackTestCelebratedChanged();
    void notificationsChanged();
    // After any of the above.
    void changed();

private:
    int page_;
    MicrophoneAuthorization microphone_;
    bool requestingMicrophone_ = false;
    AudioCheckPhase callAudioCheck_ = AudioCheckPhase::idle();
    AudioCheckPhase trackTest_ = AudioCheckPhase::idle();
    bool trackTestCelebrated_ = false;
    NotificationRowStatus notifications_;
    TimerScheduler& timers_;
    std::function<MicrophoneAuthorization()> liveMicrophone_;
    std::unique_ptr<Timer> scheduledAdvance_;
};

} // namespace corvane
