#include "UI/ViewModels/Detail/CallDetailController.h"

#include "UI/ViewModels/Detail/ActionItemsController.h"

#include "AppModel.h"
#include "AppModel/Surfaces.h"
#include "Pipeline/ProcessingCoordinator.h"
#include "Platform/ScreenReaderStatus.h"
#include "Store/CallStore.h"
#include "Support/Config/ConfigWriter.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/Pasteboard.h"
#include "Support/Foundation/AtomicFile.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/Durations.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/MainThread.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/Foundation/Timestamps.h"
#include "Support/Setup/Prerequisites.h"
#include "Support/Setup/SetupService.h"
#include "UI/ViewModels/Detail/DetailPlayback.h"
#include "UI/ViewModels/Detail/PlaybackNarration.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

using ActionKind = Failure::Action::Kind;

constexpr double accessoryBarBelow = 720;
constexpr double wideScrubberAbove = 900;
constexpr double arrivalStep = 0.1;
constexpr double skipSeconds = 15;

// A model named by an address (a server's URL) names no model.
bool isAddress(const QString& model) {
    const QUrl url(model, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty();
}

} // namespace

CallDetailController::CallDetailController(Host host, QString callID, DetailTab tab,
                                           std::optional<CallSearchMatch> searchMatch, QObject* parent)
    : QObject(parent), host_(std::move(host)), id_(std::move(callID)), tab_(tab),
      searchMatch_(std::move(searchMatch)) {
    Q_ASSERT(host_.model);
    if (!host_.timers)
        host_.timers = &TimerScheduler::main();
    if (!host_.clock)
        host_.clock = &Clock::system();
    if (host_.makePlayer)
        player_ = host_.makePlayer();
    if (player_) {
        connect(player_.get(), &DetailPlayback::changed, this, [this] {
            emit changed();
            emit actionsChanged();
        });
        connect(player_.get(), &DetailPlayback::positionChanged, this, [this](double seconds) {
            noteSpeaker(seconds);
            emit positionChanged(seconds);
        });
    }
    if (auto found = host_.model->store().record(id_)) {
        record_ = std::move(*found);
        listed_ = true;
    } else {
        record_.meta.id = id_;
    }
    summaryPresented_ = record_.summary.has_value();
    loadContent();

    CallStore& store = host_.model->store();
    connect(&store, &CallStore::callsChanged, this, &CallDetailController::refreshRecord);
    connect(&store, &CallStore::lastErrorChanged, this, &CallDetailController::changed);
    AppModel& model = *host_.model;
    for (auto signal :
         {&AppModel::processingStagesChanged, &AppModel::recoveryDiagnosticsChanged,
          &AppModel::readingConfigChanged, &AppModel::recordingChanged, &AppModel::locallyQueuedChanged,
          &AppModel::unfinalizedChanged, &AppModel::pillRowChanged})
        connect(&model, signal, this, [this] {
            emit changed();
            emit actionsChanged();
        });
    if (host_.setup) {
        connect(host_.setup, &SetupService::changed, this, &CallDetailController::changed);
        if (record_.meta.status == CallStatus::failed || record_.meta.waitingFor)
            host_.setup->refresh(false);
    }
}

CallDetailController::~CallDetailController() {
    close();
}

// --- the call and its files

std::optional<CallRecord> CallDetailController::current() const {
    return host_.model->store().record(id_);
}

bool CallDetailController::hasAudio() const {
    // A recording's tracks are still being written: nothing to play until it stops.
    return player_ && player_->hasFile() && record_.meta.status != CallStatus::recording;
}

CallActivity CallDetailController::activity() const {
    return host_.model->activity(record_);
}

void CallDetailController::loadContent() {
    CallStore& store = host_.model->store();
    ++transcriptReads_;
    loadingContent_ = true;
    if (!listed_) {
        takeTranscript(std::nullopt);
        loadingContent_ = false;
        actions_ = ActionState{};
        export_.reset();
        if (player_)
            player_->load(std::nullopt);
        return;
    }
    if (host_.readsTranscriptOffMainThread) {
        // Until a changed file is decoded the detail keeps the transcript it has; until the first
        // one lands it shows neither a transcript nor a message about one. The Summary tab has the
        // first one read once the detail has shown, so that decoding takes nothing from the showing.
        transcriptLoading_ = !transcriptRead_;
        const auto start = [this, read = transcriptReads_] {
            if (read != transcriptReads_)
                return;
            host_.model->store().readTranscript(id_, this,
                                                [this, read](std::optional<CallTranscript> transcript) {
                                                    if (read == transcriptReads_)
                                                        takeTranscript(std::move(transcript));
                                                });
        };
        if (transcriptRead_ || tab_ == DetailTab::transcript)
            start();
        else
            MainThread::post(this, start);
    } else {
        takeTranscript(store.readTranscript(id_));
    }
    loadingContent_ = false;
    actions_ = store.readActions(id_).value_or(ActionState{});
    export_ = record_.folderName.isEmpty()
                  ? std::nullopt
                  : CallSummaryExport::make(record_, CorvanePaths::home() + QStringLiteral("/calls/") +
                                                         record_.folderName + QStringLiteral("/summary.md"));
    if (player_)
        player_->load(store.audioSource(record_));
}

void CallDetailController::takeTranscript(std::optional<CallTranscript> transcript) {
    transcript_ = std::move(transcript);
    transcriptLoading_ = false;
    // The speaker heard at first is the one at the start of the transcript first read.
    if (!transcriptRead_) {
        speakerHeard_ = transcript_ ? transcript_->speaker(0) : std::nullopt;
        transcriptRead_ = true;
    }
    // Read while the content loads, it is part of what that load publishes.
    if (!loadingContent_) {
        emit changed();
        emit actionsChanged();
    }
}

void CallDetailController::refreshRecord() {
    const std::optional<CallRecord> found = current();
    if (!found) {
        if (!listed_)
            return;
        // Gone from the list (the Trash, a rescan): nothing acts on it any more.
        listed_ = false;
        cancelArrival();
        emit changed();
        emit actionsChanged();
        return;
    }
    if (listed_ && *found == record_)
        return;
    const bool hadSummary = record_.summary.has_value();
    record_ = *found;
    listed_ = true;
    loadContent();
    const bool hasSummary = record_.summary.has_value();
    if (!hasSummary) {
        cancelArrival();
        summaryPresented_ = false;
        pendingLeaving_ = false;
    } else if (!hadSummary) {
        arriveSummary();
    }
    emit changed();
    emit actionsChanged();
}

void CallDetailController::arriveSummary() {
    pendingLeaving_ = true;
    cancelArrival();
    arrival_ = host_.timers->once(arrivalStep, [this] {
        summaryPresented_ = true;
        emit changed();
        arrival_ = host_.timers->once(arrivalStep, [this] {
            pendingLeaving_ = false;
            arrival_.reset();
            emit changed();
        });
    });
}

void CallDetailController::cancelArrival() {
    arrival_.reset();
}

// --- view state

void CallDetailController::chooseTab(DetailTab tab) {
    if (host_.writeTab)
        host_.writeTab(tab);
    setTab(tab);
}

void CallDetailController::setTab(DetailTab tab) {
    if (tab == tab_)
        return;
    tab_ = tab;
    emit changed();
    emit actionsChanged();
}

void CallDetailController::setSearchMatch(std::optional<CallSearchMatch> match) {
    if (match == searchMatch_)
        return;
    searchMatch_ = std::move(match);
    emit changed();
}

QString CallDetailController::findQuery() const {
    return searchMatch_ && searchMatch_->transcriptOnly ? searchMatch_->matchedText : QString();
}

void CallDetailController::setMeasuredWidth(double width) {
    const double rounded = std::round(width);
    if (rounded <= 0 || measuredWidth_ == rounded)
        return;
    measuredWidth_ = rounded;
    emit changed();
}

void CallDetailController::setFollowing(bool following) {
    if (following == following_)
        return;
    following_ = following;
    emit changed();
}

void CallDetailController::setFindBarOpen(bool open) {
    if (open == findBarOpen_)
        return;
    findBarOpen_ = open;
    emit actionsChanged();
}

void CallDetailController::toggleRemaining() {
    showRemaining_ = !showRemaining_;
    emit changed();
}

void CallDetailController::setScrubbing(bool scrubbing) {
    scrubbing_ = scrubbing;
}

bool CallDetailController::takeActionItemsRequest() {
    const bool requested = actionItemsRequested_;
    actionItemsRequested_ = false;
    return requested;
}

// --- derived flags

bool CallDetailController::hasSegments() const {
    return transcript_ && !transcript_->segments.isEmpty();
}

bool CallDetailController::transcriptShowing() const {
    return tab_ == DetailTab::transcript && hasSegments() && record_.meta.status != CallStatus::recording;
}

bool CallDetailController::showsSummary() const {
    return record_.summary && (tab_ == DetailTab::summary || hasSegments());
}

bool CallDetailController::showsPending() const {
    return pendingLeaving_ || !record_.summary ||
           (tab_ == DetailTab::transcript && !hasSegments() && !transcriptLoading_);
}

bool CallDetailController::showsAccessoryBar() const {
    return hasAudio() && measuredWidth_ && *measuredWidth_ < accessoryBarBelow &&
           record_.meta.status != CallStatus::recording;
}

bool CallDetailController::canProcessAgain() const {
    if (record_.meta.status == CallStatus::recording)
        return false;
    const CallActivity now = activity();
    return now.is<CallActivity::Waiting>() || now.is<CallActivity::NotFinished>() ||
           now.is<CallActivity::Settled>();
}

// --- texts

QString CallDetailController::title() const {
    return record_.displayTitle();
}

QString CallDetailController::subtitle() const {
    const Date start = Timestamps::date(record_.meta.startedAt).value_or(Date::min());
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count(),
        QTimeZone::systemTimeZone());
    const QLocale locale;
    const QString when = locale.toString(at.date(), QStringLiteral("ddd d MMM")) + QLatin1Char(' ') +
                         locale.toString(at.time(), QLocale::ShortFormat);
    std::optional<QString> interrupted;
    if (fromEndedBy(record_.meta.endedBy))
        interrupted = L10n::text("interrupted");
    return Durations::line(
        {when, record_.meta.source.name, Durations::spoken(record_.meta.durationSeconds), interrupted});
}

QString CallDetailController::provenance(const std::optional<CallTranscript>& transcript,
                                         bool audioAvailable) {
    const std::optional<QString> backend = transcript ? transcript->backend : std::nullopt;
    QString place = L10n::text("Transcribed");
    if (backend == QStringLiteral("server"))
        place = L10n::text("Transcribed on the server");
    else if (backend == QStringLiteral("local"))
        place = L10n::text("Transcribed on this Mac");
    const std::optional<QString> model = transcript ? transcript->model : std::nullopt;
    QString line =
        model && !isAddress(*model)
            ? L10n::filled("%@ with Whisper %@. Check important details against the audio.", {place, *model})
            : L10n::filled("%@ with Whisper. Check important details against the audio.", {place});
    if (!audioAvailable)
        line += QLatin1Char(' ') + L10n::text("Audio for this call is no longer on disk.");
    return line;
}

std::optional<QString> CallDetailController::provenance() const {
    if (!transcript_)
        return std::nullopt;
    return provenance(transcript_, hasAudio());
}

std::optional<QString> CallDetailController::disclosure() const {
    const auto interruption = fromEndedBy(record_.meta.endedBy);
    if (!interruption)
        return std::nullopt;
    return corvane::disclosure(*interruption, record_.meta.durationSeconds);
}

std::optional<QString> CallDetailController::errorLine() const {
    if (const auto& error = host_.model->store().lastError())
        return error;
    return player_ ? player_->error() : std::nullopt;
}

QString CallDetailController::clockText(double seconds, double duration, bool remaining) {
    if (!remaining)
        return Durations::clock(seconds);
    return QChar(0x2212) + Durations::clock(duration - seconds);
}

QString CallDetailController::clockText(double seconds) const {
    const double duration = player_ ? player_->duration() : 0;
    // Asked ten times a second while playing; the text changes once a second.
    const double shown = showRemaining_ ? duration - seconds : seconds;
    const auto key = std::pair(std::isfinite(shown) && shown > 0 ? std::int64_t(std::min(shown, 1e15)) : 0,
                               showRemaining_);
    if (clockShown_ != key) {
        clockText_ = clockText(seconds, duration, showRemaining_);
        clockShown_ = key;
    }
    return clockText_;
}

QString CallDetailController::positionValue(double seconds) const {
    const double duration = player_ ? player_->duration() : 0;
    auto speaker = transcript_ ? transcript_->speaker(seconds) : std::nullopt;
    // Asked ten times a second while playing; the text names whole seconds.
    const auto second = std::isfinite(seconds) && seconds > 0 ? std::int64_t(std::min(seconds, 1e15)) : 0;
    SpokenPosition& last = spokenPosition_;
    if (last.second != second || last.duration != duration || last.speaker != speaker) {
        last.text = PlaybackNarration::positionValue(seconds, duration, speaker);
        last.second = second;
        last.duration = duration;
        last.speaker = std::move(speaker);
    }
    return last.text;
}

// --- pending and failure states

QString CallDetailController::summaryBackend() const {
    return host_.model->readingConfig().summaryBackend;
}

std::optional<CallDetailController::Pending> CallDetailController::pending() const {
    using Run = PendingButton::Run;
    Pending shown;
    if (activity().is<CallActivity::Processing>()) {
        shown.kind = Pending::Kind::processing;
        return shown;
    }
    // What is missing is known once the transcript is read.
    if (transcriptLoading_)
        return std::nullopt;
    if (transcript_ && transcript_->segments.isEmpty()) {
        const Failure failure = Failure::noSpeech(hasAudio());
        shown.kind = Pending::Kind::noSpeech;
        shown.symbol = QStringLiteral("waveform");
        shown.title = failure.title;
        shown.description = failure.explanation;
        if (failure.primary)
            shown.buttons.append(
                {failure.primary->title(), Run::failureAction, failure.primary, true, true, false});
        if (failure.secondary)
            shown.buttons.append(
                {failure.secondary->title(), Run::failureAction, failure.secondary, true, false, true});
        return shown;
    }
    shown.symbol = QStringLiteral("text.bubble");
    const PendingButton settings{L10n::text("Open Settings…"), Run::openSettings, {}, true, false, false};
    const bool onTranscript = tab_ == DetailTab::transcript;
    if (onTranscript || summaryBackend() != QStringLiteral("none")) {
        shown.kind = Pending::Kind::missing;
        shown.title = L10n::text(onTranscript ? "No transcript" : "No summary");
        shown.description =
            L10n::text(onTranscript ? "A transcript is not available for this call."
                                    : "Check the summary settings or process this call again.");
        shown.buttons = {
            settings, {L10n::text("Process Again"), Run::processAgain, {}, canProcessAgain(), false, false}};
        return shown;
    }
    shown.kind = Pending::Kind::summariesOff;
    shown.title = L10n::text("No summary");
    shown.description = L10n::text("Summaries are off in Settings.");
    shown.buttons = {settings};
    return shown;
}

bool CallDetailController::claudeLoginMissing(const QList<PrerequisiteCheck>& checks) {
    return std::any_of(checks.begin(), checks.end(), [](const PrerequisiteCheck& check) {
        return check.name == QStringLiteral("claude-login") && !check.ok &&
               check.reason == QStringLiteral("not-logged-in");
    });
}

std::optional<QString> CallDetailController::missingEngine(const QList<PrerequisiteCheck>& checks) {
    static const QSet<QString> engines{QStringLiteral("whisper-cli"), QStringLiteral("ffmpeg"),
                                       QStringLiteral("ffprobe")};
    for (const PrerequisiteCheck& check : checks)
        if (check.required && !check.ok && engines.contains(check.name))
            return check.name;
    return std::nullopt;
}

std::optional<Failure::ModelDownload>
CallDetailController::modelDownload(bool downloading, bool paused, const ModelDownloadProgress& progress) {
    if (!downloading && !paused)
        return std::nullopt;
    Failure::ModelDownload download;
    download.paused = paused;
    if (progress.total > 0)
        download.fraction = std::min(progress.received, progress.total) / progress.total;
    return download;
}

std::optional<Failure> CallDetailController::stateBlock() const {
    const QList<PrerequisiteCheck> checks = host_.setup ? host_.setup->checks() : QList<PrerequisiteCheck>{};
    const bool loginMissing = claudeLoginMissing(checks);
    if (record_.meta.status == CallStatus::failed)
        return Failure::from(record_.meta.error, loginMissing);
    const CallActivity now = activity();
    if (now.is<CallActivity::CheckingOwnership>())
        return Failure::ownershipUnknown();
    if (now.is<CallActivity::NotFinished>())
        return Failure::notFinished();
    if (const auto* waiting = std::get_if<CallActivity::Waiting>(&now.value())) {
        const auto download = host_.setup ? modelDownload(host_.setup->downloading(), host_.setup->paused(),
                                                          host_.setup->progress())
                                          : std::nullopt;
        return Failure::waiting(waiting->prerequisite, loginMissing, download, missingEngine(checks));
    }
    return std::nullopt;
}

std::optional<QString> CallDetailController::recoveryDetail() const {
    const auto& diagnostics = host_.model->recoveryDiagnostics();
    const auto found = diagnostics.constFind(id_);
    return found == diagnostics.constEnd() ? std::nullopt : std::optional(*found);
}

void CallDetailController::perform(const Failure::Action& action) {
    // A call that left the list is acted on no more; files are reached through its own folder.
    if (!current())
        return;
    ProcessingCoordinator& processing = host_.model->processing();
    switch (action.kind) {
    case ActionKind::copyInstallCommand:
        copy(action.installCommand, "Copied");
        break;
    case ActionKind::openMicrophoneSettings:
    case ActionKind::openSystemAudioSettings:
    case ActionKind::showLog:
    case ActionKind::openConfig:
    case ActionKind::revealInFinder:
    case ActionKind::openStorage:
    case ActionKind::writeNotes:
        processing.resolve(action, id_);
        break;
    case ActionKind::checkAgain:
        if (host_.setup)
            host_.setup->refresh(true);
        break;
    case ActionKind::downloadModel:
    case ActionKind::resumeDownload:
        if (host_.setup)
            host_.setup->download();
        break;
    case ActionKind::pauseDownload:
        if (host_.setup)
            host_.setup->pause();
        break;
    case ActionKind::openSetup:
        host_.model->open(AppWindow::setup);
        break;
    case ActionKind::logInToClaude:
        if (!host_.setup)
            break;
        loginRequested_ = true;
        // The login starts once a fresh check has ended; a detail that went away drops it.
        host_.setup->refresh(true, [self = QPointer(this)] {
            if (!self || self->closed_ || !self->loginRequested_)
                return;
            self->loginRequested_ = false;
            if (self->host_.setup)
                self->host_.setup->login(SetupService::LoginTool::claude);
        });
        break;
    case ActionKind::useAPIKey:
        if (host_.openSettings)
            host_.openSettings();
        else
            host_.model->open(AppWindow::settings);
        break;
    case ActionKind::installClaudeCode:
        ExternalOpener::open(Prerequisites::claudeSetupPage());
        break;
    case ActionKind::skipSummaries:
        skipSummaries();
        break;
    case ActionKind::playAudio:
        if (hasAudio())
            player_->togglePlayback();
        break;
    case ActionKind::moveToTrash:
        moveToTrash();
        break;
    case ActionKind::importAudio:
        if (host_.importAudio)
            host_.importAudio();
        break;
    case ActionKind::tryAgain: {
        const std::optional<Failure> block = stateBlock();
        processing.process(
            id_, processing.retryIntent(id_, block ? std::optional(block->kind) : std::nullopt), true);
        break;
    }
    }
}

void CallDetailController::skipSummaries() {
    const auto done = [self = QPointer(this), id = id_,
                       model = QPointer(host_.model)](std::optional<QString> error) {
        if (!model)
            return;
        if (error) {
            // Summaries stay on and no notes are written; the user hears why.
            model->store().setLastError(L10n::filled("Could not turn summaries off: %@", {*error}));
            return;
        }
        if (model->store().record(id))
            model->writeNotes(id);
    };
    if (host_.turnSummariesOff) {
        host_.turnSummariesOff(done);
        return;
    }
    CorvaneConfig::setSummaryBackend(
        QStringLiteral("none"), CorvanePaths::configFile(), CorvaneConfig::validateWithEmbeddedCLI,
        [done](const CorvaneConfig::Result& result) {
            done(result ? std::nullopt : std::optional(CorvaneConfig::describe(result.error())));
        });
}

void CallDetailController::run(const PendingButton& button) {
    switch (button.run) {
    case PendingButton::Run::openSettings:
        if (!current())
            return;
        if (host_.openSettings)
            host_.openSettings();
        else
            host_.model->open(AppWindow::settings);
        break;
    case PendingButton::Run::processAgain:
        processAgain();
        break;
    case PendingButton::Run::failureAction:
        if (button.action)
            perform(*button.action);
        break;
    }
}

// --- toolbar, menu and commands

CallDetailController::Toolbar CallDetailController::toolbar(bool recording, bool audio,
                                                            std::optional<double> width, double duration) {
    Toolbar plan;
    plan.picker = !recording;
    plan.playback = audio;
    if (audio && (!width || *width >= accessoryBarBelow))
        plan.scrubberWidth = width && *width > wideScrubberAbove ? 200 : 160;
    plan.rangeEnd = duration > 1 ? duration : 1;
    return plan;
}

CallDetailController::Toolbar CallDetailController::toolbar() const {
    return toolbar(record_.meta.status == CallStatus::recording, hasAudio(), measuredWidth_,
                   player_ ? player_->duration() : 0);
}

CallDetailState CallDetailController::detailState() const {
    CallDetailState state;
    state.hasSummary = record_.summary.has_value();
    state.hasTranscript = hasSegments();
    state.hasActionItems = record_.summary && !record_.summary->actionItems.isEmpty();
    state.hasAudio = hasAudio();
    state.transcriptShowing = transcriptShowing();
    state.findBarOpen = findBarOpen_ && state.transcriptShowing;
    state.canProcessAgain = listed_ && canProcessAgain();
    return state;
}

CallDetailActions CallDetailController::detailActions() {
    CallDetailActions actions;
    actions.state = detailState();
    actions.sourceName = record_.meta.source.name;
    actions.share = export_;
    const QPointer self(this);
    const auto guarded = [self](void (CallDetailController::*member)()) {
        return [self, member] {
            if (self)
                (self.data()->*member)();
        };
    };
    actions.rate = [self] { return self && self->player_ ? self->player_->rate() : 1.0f; };
    actions.setRate = [self](float rate) {
        if (self && self->player_)
            self->player_->setRate(rate);
    };
    actions.channel = [self] {
        return self && self->player_ ? self->player_->channel() : PlaybackChannel::both;
    };
    actions.setChannel = [self](PlaybackChannel channel) {
        if (self && self->player_)
            self->player_->setChannel(channel);
    };
    actions.showActionItems = guarded(&CallDetailController::showActionItems);
    actions.findInTranscript = guarded(&CallDetailController::findInTranscript);
    actions.findMatch = [self](CallDetailActions::FindDirection direction) {
        if (self)
            emit self->findMatchRequested(direction);
    };
    actions.playPause = guarded(&CallDetailController::playPause);
    actions.skipBack = [self] {
        if (self)
            self->skip(-skipSeconds);
    };
    actions.skipForward = [self] {
        if (self)
            self->skip(skipSeconds);
    };
    actions.playFromSelection = guarded(&CallDetailController::playFromSelection);
    actions.copySummary = guarded(&CallDetailController::copySummary);
    actions.copyTranscript = guarded(&CallDetailController::copyTranscript);
    actions.copyChecklist = guarded(&CallDetailController::copyChecklist);
    actions.markAll = [self](bool done) {
        if (self)
            self->markAll(done);
    };
    actions.revealInFinder = guarded(&CallDetailController::revealInFileManager);
    actions.processAgain = guarded(&CallDetailController::processAgain);
    return actions;
}

void CallDetailController::copy(const QString& text, const char* message) {
    Pasteboard::copy(text, QString::fromUtf8(message));
    notify(message);
}

void CallDetailController::notify(const char* message) {
    if (host_.notify)
        host_.notify(TransientNoticeMessage{QUuid::createUuid(), L10n::text(message), {}, {}});
}

void CallDetailController::copySummary() {
    if (!current())
        return;
    if (const std::optional<QString> markdown = host_.model->store().summaryMarkdown(id_))
        copy(*markdown, "Summary Copied");
}

QString CallDetailController::transcriptText(const CallTranscript& transcript) {
    QStringList lines;
    lines.reserve(transcript.segments.size());
    for (const CallTranscript::Segment& segment : transcript.segments)
        lines << segment.displaySpeaker() + QStringLiteral(": ") + segment.text;
    return lines.join(QStringLiteral("\n\n"));
}

void CallDetailController::copyTranscript() {
    if (!current() || !hasSegments())
        return;
    copy(transcriptText(*transcript_), "Transcript Copied");
}

void CallDetailController::copyChecklist() {
    const std::optional<CallRecord> now = current();
    if (!now)
        return;
    const QList<CallSummary::ActionItem> items =
        now->summary ? now->summary->actionItems : QList<CallSummary::ActionItem>{};
    copy(actions_.checklist(items), "Checklist Copied");
}

void CallDetailController::markAll(bool done) {
    setItemsDone(std::nullopt, done);
}

ActionItemsController* CallDetailController::makeChecklist(QObject* owner) {
    if (!record_.summary || record_.summary->actionItems.isEmpty())
        return nullptr;
    QPointer<CallDetailController> self(this);
    auto save = [self](const ActionState& next) -> std::expected<void, QString> {
        if (!self || !self->current())
            return std::unexpected(L10n::text("The call is no longer in the list."));
        CallStore& store = self->host_.model->store();
        if (!store.saveActions(next, self->id_))
            return std::unexpected(store.lastError().value_or(QString()));
        self->actions_ = next;
        emit self->changed();
        return {};
    };
    auto notify = [self](const TransientNoticeMessage& message) {
        if (self && self->host_.notify)
            self->host_.notify(message);
    };
    return new ActionItemsController(record_.summary->actionItems, ownerName(), actions_, std::move(save),
                                     std::move(notify), *host_.clock, *host_.timers, owner);
}

void CallDetailController::setItemDone(const QString& key, bool done) {
    setItemsDone(key, done);
}

void CallDetailController::setItemsDone(const std::optional<QString>& only, bool done) {
    const std::optional<CallRecord> now = current();
    if (!now)
        return;
    QStringList keys;
    if (now->summary)
        for (const CallSummary::ActionItem& item : now->summary->actionItems)
            keys << item.id();
    const QSet<QString> valid(keys.begin(), keys.end());
    if (only) {
        if (!valid.contains(*only))
            return;
        keys = {*only};
    }
    ActionState next = actions_;
    next.set(keys, done, valid, host_.clock->now());
    // Only a saved state shows; the store's error says why otherwise.
    if (!host_.model->store().saveActions(next, id_))
        return;
    actions_ = std::move(next);
    emit changed();
}

void CallDetailController::revealInFileManager() {
    if (current())
        host_.model->processing().resolve(Failure::Action::of(ActionKind::revealInFinder), id_);
}

void CallDetailController::processAgain() {
    if (!current() || !canProcessAgain())
        return;
    host_.model->processing().process(id_, ProcessingIntent::again, true);
}

bool CallDetailController::canMoveToTrash() const {
    const std::optional<CallRecord> now = current();
    return now && now->canMoveToTrash;
}

void CallDetailController::moveToTrash() {
    if (canMoveToTrash() && host_.moveToTrash)
        host_.moveToTrash();
}

void CallDetailController::exportSummary(const QString& path) {
    if (!current() || !export_ || path.isEmpty())
        return;
    if (const auto written = AtomicFile::write(path, export_->markdown.toUtf8()); !written)
        host_.model->store().setLastError(
            L10n::filled("Could not export the summary: %@", {written.error()}));
}

void CallDetailController::playPause() {
    if (current() && player_)
        player_->togglePlayback();
}

void CallDetailController::skip(double seconds) {
    if (current() && hasAudio())
        player_->seek(player_->seconds() + seconds, false);
}

void CallDetailController::playFromSelection() {
    if (!current())
        return;
    ++playSelectionRequest_;
    emit playSelectionRequested();
}

void CallDetailController::showActionItems() {
    chooseTab(DetailTab::summary);
    actionItemsRequested_ = true;
    emit actionItemsRequestedChanged();
}

void CallDetailController::findInTranscript() {
    if (host_.requestFind) {
        host_.requestFind();
        return;
    }
    // Without a window to keep the counter, the detail keeps its own.
    chooseTab(DetailTab::transcript);
    setFindCounters(findRequest_ + 1, hideFindRequest_);
}

void CallDetailController::setFindCounters(int findRequest, int hideFindRequest) {
    if (findRequest == findRequest_ && hideFindRequest == hideFindRequest_)
        return;
    findRequest_ = findRequest;
    hideFindRequest_ = hideFindRequest;
    emit findRequested();
}

void CallDetailController::announceSpeaker(const QString& speaker) {
    if (host_.announcer && !speaker.isEmpty())
        host_.announcer->post({speaker, Announcement::Priority::high});
}

void CallDetailController::drive(const TranscriptDrill& drill) {
    if (!current())
        return;
    if (drill.seek) {
        if (player_)
            player_->seek(*drill.seek, drill.play);
    } else if (drill.play && player_) {
        player_->togglePlayback();
    }
    bool moved = false;
    if (drill.hover) {
        forcedHover_ = int(std::clamp<std::int64_t>(*drill.hover, -1, std::numeric_limits<int>::max()));
        moved = true;
    }
    if (drill.stopsFollowing && following_) {
        following_ = false;
        moved = true;
    }
    if (moved)
        emit changed();
}

// --- the live column

CallDetailController::RecordingContent CallDetailController::recordingContent() const {
    const CallActivity now = activity();
    if (now.is<CallActivity::LiveRecording>())
        return RecordingContent::live;
    if (const auto* observed = std::get_if<CallActivity::RecordingWithoutControls>(&now.value()))
        return observed->byAnotherCopy ? RecordingContent::observedByAnotherCopy : RecordingContent::observed;
    return RecordingContent::stateBlock;
}

CallDetailController::LiveSpacings CallDetailController::liveSpacings(double factor) {
    return {16 * factor, 8 * factor, 12 * factor};
}

std::optional<PillRow::Kind> CallDetailController::pillRowKind() const {
    const auto& row = host_.model->pillRow();
    return row ? std::optional(row->kind) : std::nullopt;
}

std::optional<QString> CallDetailController::inputDevice() const {
    const auto& recording = host_.model->recording();
    return recording ? recording->inputDevice : std::nullopt;
}

std::optional<LiveStage> CallDetailController::processingStage() const {
    const auto& stages = host_.model->processingStages();
    const auto found = stages.constFind(id_);
    return found == stages.constEnd() ? std::nullopt : std::optional(*found);
}

QString CallDetailController::ownerName() const {
    return host_.model->readingConfig().ownerName;
}

bool CallDetailController::textEntryHasFocus() const {
    return host_.model->textEntryHasFocus();
}

void CallDetailController::stopRecording() {
    if (current())
        host_.model->stopRecording(QStringLiteral("stop"));
}

void CallDetailController::copyRecordingNotice() {
    if (current())
        host_.model->copyRecordingNotice();
}

void CallDetailController::showShortcuts() {
    if (host_.showShortcuts)
        host_.showShortcuts();
}

void CallDetailController::noticeCopied() {
    notify("Copied");
}

// --- narration and the life of the detail

void CallDetailController::noteSpeaker(double seconds) {
    const std::optional<QString> speaker = transcript_ ? transcript_->speaker(seconds) : std::nullopt;
    if (speaker == speakerHeard_)
        return;
    speakerHeard_ = speaker;
    if (!speaker)
        return;
    const bool screenReader = host_.screenReader && host_.screenReader->isRunning();
    if (player_ && player_->isPlaying() && transcriptShowing() && screenReader && host_.announcer)
        host_.announcer->post(PlaybackNarration::speakerChange(*speaker));
}

void CallDetailController::applicationBecameActive() {
    if (host_.setup && record_.meta.waitingFor)
        host_.setup->refresh(false);
}

void CallDetailController::close() {
    if (closed_)
        return;
    closed_ = true;
    loginRequested_ = false;
    if (player_)
        player_->stop();
    cancelArrival();
}

} // namespace corvane
