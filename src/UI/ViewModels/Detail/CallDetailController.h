#pragma once

#include "AppModel/PillRow.h"
#include "Pipeline/LiveStage.h"
#include "Store/ActionState.h"
#include "Store/CallActivity.h"
#include "Store/CallRecord.h"
#include "Store/CallSummaryExport.h"
#include "Store/CallTranscript.h"
#include "Store/SearchIndex.h"
#include "Support/QA/DetailTab.h"
#include "Support/QA/TranscriptDrill.h"
#include "Support/Setup/Failure.h"
#include "Support/Setup/ModelDownloadProgress.h"
#include "Support/Setup/PrerequisiteCheck.h"
#include "UI/ViewModels/Design/TransientNoticeController.h"
#include "UI/ViewModels/Detail/CallDetailActions.h"
#include "UI/ViewModels/Detail/CallDetailState.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class Announcer;
class AppModel;
class Clock;
class DetailPlayback;
class ScreenReaderStatus;
class SetupService;
class Timer;
class TimerScheduler;

// Everything about the one call the Calls window's detail shows, apart from drawing: the call's
// files as last read, its player, which pane and which block show, the pending and failure states
// with the buttons that fix them, the toolbar's plan, the commands of the menus, the summary's
// arrival and the spoken speaker changes. Made for one call id and dropped with it. Every action
// acts on the store's current record of the id and does nothing once the call is no longer listed.
class ActionItemsController;

class CallDetailController : public QObject {
    Q_OBJECT

public:
    // What the window and the application lend the detail. `model` is required.
    struct Host {
        AppModel* model = nullptr;
        SetupService* setup = nullptr;    // null: no checks known, setup actions do nothing
        TimerScheduler* timers = nullptr; // null: TimerScheduler::main()
        const Clock* clock = nullptr;     // null: Clock::system()
        Announcer* announcer = nullptr;
        ScreenReaderStatus* screenReader = nullptr; // null: none runs
        // This detail's player; empty: the call has no playback.
        std::function<std::unique_ptr<DetailPlayback>()> makePlayer;
        // The transcript is decoded off the main thread, so that opening a call costs the same
        // whatever its length; until it lands the detail shows neither it nor a message about it.
        // False: it is read before the detail shows.
        bool readsTranscriptOffMainThread = false;
        // The window's side.
        std::function<void(DetailTab)> writeTab;
        std::function<void()> moveToTrash;
        std::function<void()> importAudio;
        std::function<void()> showShortcuts;
        std::function<void()> requestFind;
        std::function<void()> openSettings; // empty: the model's settings window
        std::function<void(const TransientNoticeMessage&)> notify;
        // Summaries off in config.json; the completion gets the error's description on failure.
        // Empty: the configuration writer on its queue.
        std::function<void(std::function<void(std::optional<QString> error)>)> turnSummariesOff;
    };

    // The pending message under the summary when there is nothing else to show.
    struct PendingButton {
        enum class Run { openSettings, processAgain, failureAction };
        QString title;
        Run run = Run::openSettings;
        std::optional<Failure::Action> action;
        bool enabled = true;
        bool prominent = false;
        bool destructive = false;
        bool operator==(const PendingButton&) const = default;
    };
    struct Pending {
        enum class Kind { processing, noSpeech, missing, summariesOff };
        Kind kind = Kind::missing;
        QString symbol;
        QString title;
        QString description;
        QList<PendingButton> buttons;
        bool operator==(const Pending&) const = default;
    };

    // The toolbar's items while the detail shows.
    struct Toolbar {
        bool picker = true;
        bool playback = false;
        std::optional<int> scrubberWidth; // none: no scrubber in the toolbar
        double rangeEnd = 1;
        bool operator==(const Toolbar&) const = default;
    };

    // What replaces the panes while the call records.
    enum class RecordingContent { live, observed, observedByAnotherCopy, stateBlock };

    // Spacings of the live column: blocks, symbol to heading, meters to health line.
    struct LiveSpacings {
        double blocks = 16;
        double heading = 8;
        double meters = 12;
        bool operator==(const LiveSpacings&) const = default;
    };

    CallDetailController(Host host, QString callID, DetailTab tab,
                         std::optional<CallSearchMatch> searchMatch = std::nullopt,
                         QObject* parent = nullptr);
    ~CallDetailController() override;

    // --- the call and its files ---
    const QString& callID() const { return id_; }
    const CallRecord& record() const { return record_; }
    // The store still lists the call.
    bool isListed() const { return listed_; }
    const std::optional<CallTranscript>& transcript() const { return transcript_; }
    // The first transcript is still being read (only while read off the main thread).
    bool transcriptLoading() const { return transcriptLoading_; }
    const ActionState& actions() const { return actions_; }
    const std::optional<CallSummaryExport>& exportFile() const { return export_; }
    DetailPlayback* player() const { return player_.get(); }
    bool hasAudio() const;
    CallActivity activity() const;
    // Reads the files again (only what changed is decoded) and loads the audio.
    void loadContent();

    // --- view state ---
    DetailTab tab() const { return tab_; }
    // The user's choice (the picker, a command): written through to the window.
    void chooseTab(DetailTab tab);
    // The window's tab, with its search override.
    void setTab(DetailTab tab);
    void setSearchMatch(std::optional<CallSearchMatch> match);
    QString findQuery() const;
    std::optional<double> measuredWidth() const { return measuredWidth_; }
    void setMeasuredWidth(double width);
    bool following() const { return following_; }
    void setFollowing(bool following);
    std::optional<int> forcedHover() const { return forcedHover_; }
    bool findBarOpen() const { return findBarOpen_; }
    void setFindBarOpen(bool open);
    int playSelectionRequest() const { return playSelectionRequest_; }
    // The Calls window's counters: each increase opens (findRequest) or closes (hideFindRequest)
    // the transcript's find bar. The values the detail starts with act nothing.
    int findRequest() const { return findRequest_; }
    int hideFindRequest() const { return hideFindRequest_; }
    void setFindCounters(int findRequest, int hideFindRequest);
    bool showRemaining() const { return showRemaining_; }
    void toggleRemaining();
    bool scrubbing() const { return scrubbing_; }
    void setScrubbing(bool scrubbing);
    // A request to scroll the summary to its action items; taking it clears it.
    bool actionItemsRequested() const { return actionItemsRequested_; }
    bool takeActionItemsRequest();

    // --- derived flags ---
    bool hasSegments() const;
    bool transcriptShowing() const;
    bool showsSummary() const;
    bool showsPending() const;
    bool showsAccessoryBar() const;
    bool canProcessAgain() const;
    bool summaryPresented() const { return summaryPresented_; }
    bool pendingLeaving() const { return pendingLeaving_; }

    // --- texts ---
    QString title() const;
    QString subtitle() const;
    // None without a transcript.
    std::optional<QString> provenance() const;
    static QString provenance(const std::optional<CallTranscript>& transcript, bool audioAvailable);
    std::optional<QString> disclosure() const;
    // The store's last error, else the player's.
    std::optional<QString> errorLine() const;
    QString clockText(double seconds) const;
    static QString clockText(double seconds, double duration, bool remaining);
    QString positionValue(double seconds) const;

    // --- pending and failure states ---
    std::optional<Pending> pending() const;
    std::optional<Failure> stateBlock() const;
    std::optional<QString> recoveryDetail() const;
    static bool claudeLoginMissing(const QList<PrerequisiteCheck>& checks);
    static std::optional<QString> missingEngine(const QList<PrerequisiteCheck>& checks);
    static std::optional<Failure::ModelDownload> modelDownload(bool downloading, bool paused,
                                                               const ModelDownloadProgress& progress);
    void perform(const Failure::Action& action);
    void run(const PendingButton& button);
    bool loginRequested() const { return loginRequested_; }

    // --- toolbar, menu and commands ---
    Toolbar toolbar() const;
    static Toolbar toolbar(bool recording, bool audio, std::optional<double> width, double duration);
    CallDetailState detailState() const;
    CallDetailActions detailActions();
    void copySummary();
    void copyTranscript();
    static QString transcriptText(const CallTranscript& transcript);
    void copyChecklist();
    void markAll(bool done);
    // One item of the checklist, saved first like markAll.
    void setItemDone(const QString& key, bool done);
    // A checklist for the shown summary's action items, owned by `owner` (the widget that draws it),
    // saving through this detail so the menu and the checklist share one state. None without items.
    ActionItemsController* makeChecklist(QObject* owner);
    void revealInFileManager();
    void processAgain();
    bool canMoveToTrash() const;
    void moveToTrash();
    void exportSummary(const QString& path);
    void playPause();
    void skip(double seconds);
    void playFromSelection();
    void showActionItems();
    // The transcript tab with its find bar open.
    void findInTranscript();
    void drive(const TranscriptDrill& drill);

    // --- the live column ---
    RecordingContent recordingContent() const;
    // factor: the text scale's (1, 1.25, 1.5, 2).
    static LiveSpacings liveSpacings(double factor);

    AppModel& model() const { return *host_.model; }
    std::optional<PillRow::Kind> pillRowKind() const;
    std::optional<QString> inputDevice() const;
    std::optional<LiveStage> processingStage() const;
    QString ownerName() const;
    bool textEntryHasFocus() const;
    void stopRecording();
    void copyRecordingNotice();
    void showShortcuts();
    // The transcript copied its selection.
    void noticeCopied();
    // The transcript moved to another speaker's turn (Alt+Down, Alt+Up): says who speaks there.
    void announceSpeaker(const QString& speaker);

    // The player's position reached the detail: speaker narration.
    void noteSpeaker(double seconds);
    // The application came to the front.
    void applicationBecameActive();
    // The detail leaves the screen: the player stops, the arrival ends.
    void close();

signals:
    // Anything but the position.
    void changed();
    void positionChanged(double seconds);
    // Open the transcript's find bar; move to the next or previous match.
    void findRequested();
    void findMatchRequested(corvane::CallDetailActions::FindDirection direction);
    void actionItemsRequestedChanged();
    void playSelectionRequested();
    // The menus' state changed.
    void actionsChanged();

private:
    void refreshRecord();
    void takeTranscript(std::optional<CallTranscript> transcript);
    void arriveSummary();
    void cancelArrival();
    void copy(const QString& text, const char* message);
    void notify(const char* message);
    void skipSummaries();
    // Every item (none given) or one; adopted only once saved.
    void setItemsDone(const std::optional<QString>& only, bool done);
    // The store's current record of the id; none once it left the list.
    std::optional<CallRecord> current() const;
    QString summaryBackend() const;

    Host host_;
    QString id_;
    CallRecord record_;
    bool listed_ = false;
    DetailTab tab_;
    std::optional<CallSearchMatch> searchMatch_;
    std::optional<CallTranscript> transcript_;
    bool transcriptLoading_ = false;
    int transcriptReads_ = 0; // the latest read; an older one's answer is dropped
    bool loadingContent_ = false;
    bool transcriptRead_ = false;
    ActionState actions_;
    std::optional<CallSummaryExport> export_;
    std::unique_ptr<DetailPlayback> player_;
    bool following_ = true;
    bool showRemaining_ = false;
    std::optional<double> measuredWidth_;
    bool actionItemsRequested_ = false;
    bool findBarOpen_ = false;
    int playSelectionRequest_ = 0;
    int findRequest_ = 0;
    int hideFindRequest_ = 0;
    bool summaryPresented_ = false;
    bool pendingLeaving_ = false;
    std::unique_ptr<Timer> arrival_;
    std::optional<int> forcedHover_;
    bool scrubbing_ = false;
    std::optional<QString> speakerHeard_;
    // The last spoken position and what it was made of: a tick of the same second says the same.
    struct SpokenPosition {
        std::int64_t second = -1;
        double duration = 0;
        std::optional<QString> speaker;
        QString text;
    };
    mutable SpokenPosition spokenPosition_;
    // The clock's last text, by the whole second it shows.
    mutable std::optional<std::pair<std::int64_t, bool>> clockShown_;
    mutable QString clockText_;
    bool loginRequested_ = false;
    bool closed_ = false;
};

} // namespace corvane
