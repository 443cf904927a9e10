#include "UI/ViewModels/Setup/SetupWindowController.h"

#include "Support/Foundation/L10n.h"
#include "Support/Foundation/TimerScheduler.h"

#include <cmath>

namespace corvane {

namespace {
constexpr double refreshIntervalSeconds = 5.0;

NotificationRowStatus notificationStatus(bool serverAnswers) {
    return serverAnswers ? NotificationRowStatus::on : NotificationRowStatus::off;
}
} // namespace

SetupWindowController::SetupWindowController(Services services, int page,
                                             std::optional<NotificationRowStatus> forcedNotifications,
                                             std::optional<double> checkAfter, QObject* parent)
    : QObject(parent), services_(std::move(services)), notificationsForced_(forcedNotifications.has_value()),
      checkAfter_(checkAfter) {
    const auto live =
        services_.liveMicrophone ? services_.liveMicrophone() : MicrophoneAuthorization::notDetermined;
    state_ = std::make_unique<SetupState>(page, live,
                                          forcedNotifications.value_or(NotificationRowStatus::checking),
                                          *services_.timers, services_.liveMicrophone);
    connect(state_.get(), &SetupState::changed, this, &SetupWindowController::changed);
    connect(state_.get(), &SetupState::pageChanged, this, [this] {
        state_->cancelScheduledAdvance();
        if (services_.announce)
            services_.announce(state_->announcement(appNames()));
        emit pageShown();
    });
}

SetupWindowController::~SetupWindowController() {
    *alive_ = false;
}

QString SetupWindowController::appNames() const {
    return services_.appNames ? services_.appNames() : QString();
}

bool SetupWindowController::assistive() const {
    return services_.assistiveNavigation && services_.assistiveNavigation();
}

bool SetupWindowController::callActive() const {
    return services_.callActive && services_.callActive();
}

bool SetupWindowController::callAudioVerified() const {
    return services_.callAudioVerified && services_.callAudioVerified();
}

// --- handlers ---

void SetupWindowController::shown() {
    open_ = true;
    if (services_.refreshChecks)
        services_.refreshChecks(true);
    updateNotifications();
    refresh_ = services_.timers->repeating(refreshIntervalSeconds, [this] { tick(); });
    // +inf and NaN never come due; a negative delay is due at once.
    if (checkAfter_ && !std::isnan(*checkAfter_) && !std::isinf(*checkAfter_))
        qaCheck_ = services_.timers->once(std::max(*checkAfter_, 0.0), [this] { emit setupRunCheck(); });
    checksChanged();
}

void SetupWindowController::closed() {
    if (!open_)
        return;
    open_ = false;
    state_->cancelScheduledAdvance();
    refresh_.reset();
    qaCheck_.reset();
    if ((state_->callAudioCheck().isRunning() || state_->trackTest().isRunning()) &&
        services_.cancelAudioCheck)
        services_.cancelAudioCheck();
}

void SetupWindowController::activated() {
    state_->setMicrophone(services_.liveMicrophone ? services_.liveMicrophone() : state_->microphone());
    if (services_.refreshChecks)
        services_.refreshChecks(true);
    updateNotifications();
}

void SetupWindowController::tick() {
    if (services_.liveMicrophone)
        state_->setMicrophone(services_.liveMicrophone());
    if (services_.refreshChecks)
        services_.refreshChecks(false);
}

void SetupWindowController::checksChanged() {
    if (automaticDownloadStarted_ || !services_.checks)
        return;
    for (const PrerequisiteCheck& check : services_.checks()) {
        if (check.required && !check.ok && check.isModel()) {
            automaticDownloadStarted_ = true;
            if (services_.download)
                services_.download();
            return;
        }
    }
}

bool SetupWindowController::escape() {
    if (state_->page() != 0 && state_->page() != 3)
        return false;
    emit closeRequested();
    return true;
}

void SetupWindowController::runCheck() {
    if (services_.log)
        services_.log(
            QStringLiteral("qa hooks: running the audio check of setup page %1").arg(state_->page() + 1));
    if (state_->page() == 2)
        advance();
    else if (state_->page() == 3)
        runTrackTest();
}

// --- actions ---

AudioCheckPhase SetupWindowController::phaseFor(const AudioCheckOutcome& outcome) const {
    switch (outcome.kind()) {
    case AudioCheckOutcome::Kind::cancelledByCall:
        return callActive() ? AudioCheckPhase::finished(outcome) : AudioCheckPhase::idle();
    case AudioCheckOutcome::Kind::interrupted:
        return AudioCheckPhase::idle();
    default:
        return AudioCheckPhase::finished(outcome);
    }
}

void SetupWindowController::advance() {
    state_->cancelScheduledAdvance();
    switch (state_->page()) {
    case 0:
        state_->setPage(1);
        return;
    case 1:
        // The sound server decides what can be recorded: there is nothing to ask.
        state_->setPage(2);
        return;
    case 2: {
        if (callAudioVerified()) {
            state_->setPage(3);
            return;
        }
        if (callActive() || state_->callAudioCheck().isRunning() || !services_.runAudioCheck)
            return;
        state_->setCallAudioCheck(AudioCheckPhase::running());
        std::weak_ptr<bool> alive = alive_;
        services_.runAudioCheck(false, true, [this, alive](const AudioCheckOutcome& outcome) {
            if (const auto living = alive.lock(); living && *living)
                finishCallAudioCheck(outcome);
        });
        return;
    }
    default:
        if (services_.completeSetup)
            services_.completeSetup();
        open_ = false;
        refresh_.reset();
        qaCheck_.reset();
        emit closeRequested();
    }
}

void SetupWindowController::finishCallAudioCheck(const AudioCheckOutcome& outcome) {
    state_->setCallAudioCheck(phaseFor(outcome));
    if (outcome.kind() == AudioCheckOutcome::Kind::completed && outcome.result().callHeard)
        state_->advanceOnceTheRowIsSeen(3, assistive());
}

void SetupWindowController::continueWithoutVerification() {
    if (callActive())
        return;
    state_->cancelScheduledAdvance();
    state_->setPage(3);
}

void SetupWindowController::runTrackTest() {
    if (callActive() || state_->trackTest().isRunning() || !services_.runAudioCheck)
        return;
    state_->setTrackTestCelebrated(false);
    state_->setTrackTest(AudioCheckPhase::running());
    std::weak_ptr<bool> alive = alive_;
    services_.runAudioCheck(true, false, [this, alive](const AudioCheckOutcome& outcome) {
        if (const auto living = alive.lock(); living && *living)
            state_->setTrackTest(phaseFor(outcome));
    });
}

void SetupWindowController::updateNotifications() {
    if (notificationsForced_ || !services_.readNotificationServer)
        return;
    std::weak_ptr<bool> alive = alive_;
    services_.readNotificationServer([this, alive](bool serverAnswers) {
        if (const auto living = alive.lock(); living && *living)
            state_->setNotifications(notificationStatus(serverAnswers));
    });
}

void SetupWindowController::allowNotifications() {
    // There is nothing to grant on a Linux desktop: read the server again.
    updateNotifications();
}

void SetupWindowController::trackTestSuccessShown() {
    state_->setTrackTestCelebrated(true);
}

void SetupWindowController::skipSummaries() {
    if (!services_.turnSummariesOff)
        return;
    std::weak_ptr<bool> alive = alive_;
    services_.turnSummariesOff([this, alive](std::optional<QString> error) {
        if (const auto living = alive.lock(); !living || !*living)
            return;
        skipSummariesError_ = std::move(error);
        if (!skipSummariesError_ && services_.adoptSummariesOff)
            services_.adoptSummariesOff();
        emit changed();
    });
}

void SetupWindowController::useAnApiKey() {
    if (services_.openSummarySettings)
        services_.openSummarySettings();
}

void SetupWindowController::open(SettingsPane pane) {
    if (services_.openSettings)
        services_.openSettings(pane);
}

// --- what the window draws ---

QString SetupWindowController::title() const {
    return SetupState::title(state_->page(), appNames());
}

QString SetupWindowController::primaryLabel() const {
    return L10n::text(state_->primaryLabel(callAudioVerified()));
}

QString SetupWindowController::stepText() const {
    return L10n::text("Step %lld of 4").replace(QLatin1String("%lld"), QString::number(state_->page() + 1));
}

bool SetupWindowController::showsFinishAfterCall() const {
    return state_->page() == 2 && callActive();
}

SetupWindowController::StatusRow SetupWindowController::microphoneRow() const {
    return {L10n::text("Microphone"), QStringLiteral("mic.fill"), state_->requestingMicrophone(),
            state_->microphoneIsGranted(), L10n::text(state_->microphoneLabel())};
}

SetupWindowController::StatusRow SetupWindowController::callAudioRow() const {
    const bool verified = callAudioVerified();
    const AudioCheckPhase& check = state_->callAudioCheck();
    const char* word = verified                    ? "Verified"
                       : check.isRunning()         ? "Checking…"
                       : check.callLaneWasSilent() ? "Not confirmed"
                                                   : "Waiting";
    return {L10n::text("System Audio Recording"), QStringLiteral("speaker.wave.2.fill"),
            !verified && check.isRunning(), verified, L10n::text(word)};
}

bool SetupWindowController::showsMicrophoneHelp() const {
    return state_->microphoneIsDenied();
}

SetupWindowController::CallAudioGuidance SetupWindowController::callAudioGuidance() const {
    CallAudioGuidance guidance;
    const AudioCheckPhase& check = state_->callAudioCheck();
    const auto& outcome = check.outcome();
    if (!outcome)
        return guidance;
    switch (outcome->kind()) {
    case AudioCheckOutcome::Kind::completed:
        if (outcome->result().callHeard || callAudioVerified())
            return guidance;
        guidance.text = L10n::text("Check your output device and try again.");
        guidance.opensSystemAudioSettings = true;
        break;
    case AudioCheckOutcome::Kind::failed:
        guidance.text = outcome->message();
        guidance.textSelectable = true;
        break;
    case AudioCheckOutcome::Kind::timedOut:
        guidance.text =
            L10n::text("The audio check did not finish. Answer the macOS permission dialog if it is "
                       "still open, then check again.");
        break;
    case AudioCheckOutcome::Kind::cancelledByCall:
    case AudioCheckOutcome::Kind::interrupted:
        return guidance;
    }
    guidance.continuesWithoutVerification = !callActive();
    return guidance;
}

namespace {
QString buttonKey(TrackTestVerdict::Action action) {
    switch (action) {
    case TrackTestVerdict::Action::tryAgain:
        return QStringLiteral("Try Again");
    case TrackTestVerdict::Action::checkAgain:
        return QStringLiteral("Check Again");
    case TrackTestVerdict::Action::microphoneSettings:
        return QStringLiteral("Open Microphone Settings…");
    case TrackTestVerdict::Action::systemAudioSettings:
        return QStringLiteral("Open System Audio Settings…");
    }
    return QStringLiteral("Try Again");
}
} // namespace

SetupWindowController::TrackTestBlock SetupWindowController::trackTestBlock() const {
    using Kind = TrackTestBlock::Kind;
    TrackTestBlock block;
    const AudioCheckPhase& test = state_->trackTest();
    if (callActive() || test.finishedAs(AudioCheckOutcome::Kind::cancelledByCall)) {
        block.kind = Kind::afterYourCall;
        block.lines = {L10n::text("Test after your call")};
        return block;
    }
    if (test.isRunning()) {
        block.kind = Kind::running;
        block.lines = {L10n::text("Say something while the meters run")};
        return block;
    }
    const auto& outcome = test.outcome();
    if (!outcome || outcome->kind() == AudioCheckOutcome::Kind::interrupted) {
        block.buttons = {QStringLiteral("Test Both Tracks")};
        return block;
    }
    switch (outcome->kind()) {
    case AudioCheckOutcome::Kind::failed:
        block.kind = Kind::failure;
        block.lines = {outcome->message()};
        block.linesSelectable = true;
        block.buttons = {QStringLiteral("Try Again")};
        return block;
    case AudioCheckOutcome::Kind::timedOut:
        block.kind = Kind::failure;
        block.lines = {
            L10n::text("The test did not finish. Answer the macOS permission dialog if it is still "
                       "open, then try again.")};
        block.buttons = {QStringLiteral("Try Again")};
        return block;
    default:
        break;
    }
    const auto verdict = TrackTestVerdict::resolve(outcome->result(), state_->microphoneIsDenied());
    if (verdict.succeeded()) {
        block.kind = Kind::success;
        block.lines = {L10n::text("Both tracks are working.")};
        return block;
    }
    block.kind = Kind::verdict;
    if (verdict.youSilent)
        block.lines.append(L10n::text("We didn't hear you. Try again and say something."));
    if (verdict.callSilent)
        block.lines.append(L10n::text("Nothing arrived on the call track"));
    for (const auto action : verdict.actions)
        block.buttons.append(buttonKey(action));
    return block;
}

void SetupWindowController::press(const QString& trackTestButton) {
    if (trackTestButton == QStringLiteral("Open Microphone Settings…"))
        open(SettingsPane::microphone);
    else if (trackTestButton == QStringLiteral("Open System Audio Settings…"))
        open(SettingsPane::audioCapture);
    else
        runTrackTest();
}

QString SetupWindowController::notificationsLabel() const {
    return assistive() ? L10n::text("Allow notifications so a call prompt can be announced")
                       : L10n::text("Show call notes as banners");
}

bool SetupWindowController::showsSummaryAccountChoice() const {
    if (!services_.checks)
        return false;
    for (const PrerequisiteCheck& check : services_.checks())
        if (check.required && !check.ok && check.name.startsWith(QLatin1String("claude")))
            return true;
    return false;
}

bool SetupWindowController::showsPrerequisitesMissing() const {
    return services_.prerequisitesAreMissing && services_.prerequisitesAreMissing();
}

} // namespace corvane
