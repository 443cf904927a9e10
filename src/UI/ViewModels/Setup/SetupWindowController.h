#pragma once

#include "Audio/AudioCheckOutcome.h"
#include "Audio/MicrophoneAuthorization.h"
#include "Platform/DesktopOpener.h"
#include "Support/Setup/NotificationRowStatus.h"
#include "Support/Setup/PrerequisiteCheck.h"
#include "UI/ViewModels/Setup/SetupState.h"
#include "UI/ViewModels/Setup/TrackTestVerdict.h"

#include <QList>
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class Timer;
class TimerScheduler;

// The logic of one opening of the setup window: what each page's button does, the handlers of
// showing, closing and activation, the checks' refresh, the automatic model download and the QA
// check. The window draws its state and what it derives here. Main thread only.
class SetupWindowController : public QObject {
    Q_OBJECT

public:
    using AudioCheckCompletion = std::function<void(const AudioCheckOutcome&)>;

    struct Services {
        TimerScheduler* timers = nullptr;
        // The sound server's answer now: authorized when it offers a real input source.
        std::function<MicrophoneAuthorization()> liveMicrophone;
        // Reads the notification server; the answer is whether one answers on the session bus.
        std::function<void(std::function<void(bool serverAnswers)>)> readNotificationServer;
        std::function<bool()> callActive;
        std::function<bool()> callAudioVerified;
        // A screen reader runs.
        std::function<bool()> assistiveNavigation;
        std::function<void(bool includesMicrophone, bool endsWhenTheCallLaneHears, AudioCheckCompletion)>
            runAudioCheck;
        // Ends a running check as interrupted.
        std::function<void()> cancelAudioCheck;
        // Stores setupCompletedVersion 1 and starts the recovery sweep.
        std::function<void()> completeSetup;
        std::function<void(bool force)> refreshChecks;
        std::function<QList<PrerequisiteCheck>()> checks;
        std::function<bool()> prerequisitesAreMissing;
        std::function<void()> download;
        std::function<void(SettingsPane)> openSettings;
        // The settings window on its Summary tab.
        std::function<void()> openSummarySettings;
        // Writes summary.backend "none"; the completion gets the write's error, if any.
        std::function<void(std::function<void(std::optional<QString> error)>)> turnSummariesOff;
        // After summaries were turned off: reload the configuration, refresh, recover.
        std::function<void()> adoptSummariesOff;
        std::function<void(const QString& text)> announce;
        // The enabled watched apps as a localized list.
        std::function<QString()> appNames;
        std::function<void(const QString& line)> log;
    };

    // The page opens from the QA override; the microphone is read live (not the override).
    SetupWindowController(Services services, int page,
                          std::optional<NotificationRowStatus> forcedNotifications,
                          std::optional<double> checkAfter, QObject* parent = nullptr);
    ~SetupWindowController() override;

    SetupState& state() { return *state_; }
    const SetupState& state() const { return *state_; }

    // --- handlers ---
    void shown();
    void closed();
    void activated();
    // Once per delivery of the checks (and once when shown).
    void checksChanged();
    // The 5 s refresh.
    void tick();
    // Escape: whether it closed the window.
    bool escape();
    // The QA check step.
    void runCheck();

    // --- actions ---
    void advance();
    void continueWithoutVerification();
    void runTrackTest();
    void allowNotifications();
    void updateNotifications();
    void trackTestSuccessShown();
    void skipSummaries();
    void useAnApiKey();
    void open(SettingsPane pane);

    // --- what the window draws ---
    bool callActive() const;
    bool callAudioVerified() const;
    QString title() const;
    // The enabled watched apps as a localized list.
    QString appNames() const;
    QString primaryLabel() const; // localized
    QString stepText() const;     // "Step N of 4"
    // No primary button: page 2 during a call.
    bool showsFinishAfterCall() const;

    struct StatusRow {
        QString title;
        QString symbol;
        bool progress = false;
        bool success = false;
        QString word;
        // "<title>, <status word>"
        QString accessibleName() const { return title + QStringLiteral(", ") + word; }
        bool operator==(const StatusRow&) const = default;
    };
    StatusRow microphoneRow() const;
    StatusRow callAudioRow() const;
    bool showsMicrophoneHelp() const;

    struct CallAudioGuidance {
        std::optional<QString> text;
        bool textSelectable = false;
        bool opensSystemAudioSettings = false;
        bool continuesWithoutVerification = false;
        bool operator==(const CallAudioGuidance&) const = default;
    };
    CallAudioGuidance callAudioGuidance() const;

    struct TrackTestBlock {
        enum class Kind { afterYourCall, running, start, success, verdict, failure };
        Kind kind = Kind::start;
        QStringList lines; // localized, in order
        bool linesSelectable = false;
        // Buttons, in order, as English keys: "Try Again", "Check Again", "Open Microphone Settings…",
        // "Open System Audio Settings…", "Test Both Tracks".
        QStringList buttons;
        bool operator==(const TrackTestBlock&) const = default;
    };
    TrackTestBlock trackTestBlock() const;
    void press(const QString& trackTestButton);

    QString notificationsLabel() const;
    bool showsSummaryAccountChoice() const;
    const std::optional<QString>& skipSummariesError() const { return skipSummariesError_; }
    bool showsPrerequisitesMissing() const;
    bool automaticDownloadStarted() const { return automaticDownloadStarted_; }

signals:
    // Anything the window draws may have changed.
    void changed();
    // The QA check step is due.
    void setupRunCheck();
    // The page changed: focus goes to its title.
    void pageShown();
    void closeRequested();

private:
    void finishCallAudioCheck(const AudioCheckOutcome& outcome);
    AudioCheckPhase phaseFor(const AudioCheckOutcome& outcome) const;
    bool assistive() const;

    Services services_;
    std::unique_ptr<SetupState> state_;
    bool notificationsForced_;
    std::optional<double> checkAfter_;
    bool automaticDownloadStarted_ = false;
    bool open_ = false;
    std::optional<QString> skipSummariesError_;
    std::unique_ptr<Timer> refresh_;
    std::unique_ptr<Timer> qaCheck_;
    // Answers that come back after the window closed are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace corvane
