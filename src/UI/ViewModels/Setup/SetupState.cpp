#include "UI/ViewModels/Setup/SetupState.h"

#include "Audio/AudioQAHooks.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/TimerScheduler.h"

#include <algorithm>

namespace corvane {

SetupState::SetupState(int page, MicrophoneAuthorization microphone, NotificationRowStatus notifications,
                       TimerScheduler& timers, std::function<MicrophoneAuthorization()> liveMicrophone,
                       QObject* parent)
    : QObject(parent), page_(page), microphone_(microphone), notifications_(notifications), timers_(timers),
      liveMicrophone_(std::move(liveMicrophone)) {}

SetupState::~SetupState() = default;

namespace {
template <typename T, typename Signal> void assign(SetupState* state, T& field, T value, Signal signal) {
    if (field == value)
        return;
    field = std::move(value);
    emit(state->*signal)();
    emit state->changed();
}
} // namespace

void SetupState::setPage(int page) {
    assign(this, page_, page, &SetupState::pageChanged);
}
void SetupState::setMicrophone(MicrophoneAuthorization microphone) {
    assign(this, microphone_, microphone, &SetupState::microphoneChanged);
}
void SetupState::setRequestingMicrophone(bool requesting) {
    assign(this, requestingMicrophone_, requesting, &SetupState::requestingMicrophoneChanged);
}
void SetupState::setCallAudioCheck(AudioCheckPhase phase) {
    assign(this, callAudioCheck_, std::move(phase), &SetupState::callAudioCheckChanged);
}
void SetupState::setTrackTest(AudioCheckPhase phase) {
    assign(this, trackTest_, std::move(phase), &SetupState::trackTestChanged);
}
void SetupState::setTrackTestCelebrated(bool celebrated) {
    assign(this, trackTestCelebrated_, celebrated, &SetupState::trackTestCelebratedChanged);
}
void SetupState::setNotifications(NotificationRowStatus status) {
    assign(this, notifications_, status, &SetupState::notificationsChanged);
}

MicrophoneAuthorization SetupState::effectiveMicrophone() const {
    if (const auto forced = QAHooks::forcedMicrophoneAuthorization())
        return *forced;
    return liveMicrophone_ ? liveMicrophone_() : MicrophoneAuthorization::notDetermined;
}

bool SetupState::isBusy() const {
    return requestingMicrophone_ || callAudioCheck_.isRunning() || trackTest_.isRunning();
}

bool SetupState::microphoneIsGranted() const {
    return microphone_ == MicrophoneAuthorization::authorized && !microphoneIsDenied();
}

QString SetupState::microphoneLabel() const {
    if (microphoneIsDenied())
        return QStringLiteral("Denied");
    switch (microphone_) {
    case MicrophoneAuthorization::denied:
        return QStringLiteral("Denied");
    case MicrophoneAuthorization::authorized:
        return QStringLiteral("Granted");
    case MicrophoneAuthorization::notDetermined:
        break;
    }
    return QStringLiteral("Waiting");
}

QString SetupState::primaryLabel(bool callAudioIsVerified) const {
    switch (page_) {
    case 1:
        return microphoneIsDenied() ? QStringLiteral("Continue Anyway") : QStringLiteral("Continue");
    case 2: {
        const bool needsAnotherCheck = callAudioCheck_.callLaneWasSilent() ||
                                       callAudioCheck_.finishedAs(AudioCheckOutcome::Kind::failed) ||
                                       callAudioCheck_.finishedAs(AudioCheckOutcome::Kind::timedOut);
        return !callAudioIsVerified && needsAnotherCheck ? QStringLiteral("Check Again")
                                                         : QStringLiteral("Continue");
    }
    case 3:
        return QStringLiteral("Done");
    default:
        return QStringLiteral("Continue");
    }
}

QString SetupState::title(int page, const QString& appNames) {
    static const char* const titles[pageCount] = {
        "Corvane lives in your menu bar.",
        "Corvane needs your microphone.",
        "Corvane needs the call audio.",
        "Corvane is listening for %@.",
    };
    return L10n::filled(titles[std::clamp(page, 0, pageCount - 1)], {appNames});
}

QString SetupState::announcement(const QString& appNames) const {
    return L10n::text("Step %lld of 4, %@")
        .replace(QLatin1String("%lld"), QString::number(page_ + 1))
        .replace(QLatin1String("%@"), title(page_, appNames));
}

void SetupState::advanceOnceTheRowIsSeen(int to, bool assistiveNavigation) {
    if (assistiveNavigation)
        return;
    cancelScheduledAdvance();
    scheduledAdvance_ = timers_.once(advanceDelaySeconds, [this, to] {
        // Both schedulers keep the running action alive while its timer goes.
        const auto done = std::move(scheduledAdvance_);
        setPage(to);
    });
}

void SetupState::cancelScheduledAdvance() {
    if (scheduledAdvance_)
        scheduledAdvance_->cancel();
    scheduledAdvance_.reset();
}

} // namespace corvane
