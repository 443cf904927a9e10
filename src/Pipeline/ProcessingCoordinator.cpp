#include "Pipeline/ProcessingCoordinator.h"

#include "Pipeline/ProcessingStage.h"
#include "Pipeline/RecoveryEvent.h"
#include "Store/CallFolder.h"
#include "Store/CallStore.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/SystemSettings.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/TimerScheduler.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace corvane {

struct ProcessingCoordinator::Sweep {
    RecoverySweep sweep;
    QStringList ready;
    // Calls whose stage this sweep's progress lines set.
    QSet<QString> staged;
};

namespace {
using Lane = PipelineRunner::Lane;
using ActionKind = Failure::Action::Kind;

// A call id from the tool's output may only ever name one folder under calls/.
bool isSafeID(const QString& id, const char* where) {
    if (CallFolder::isSafeComponent(id))
        return true;
    // Shown, not trusted: control characters could forge log lines.
    const QString shown = Log::value(id.left(80));
    Log::error(QStringLiteral("%1 named a call id that is not a folder name, so it was dropped: \"%2\"")
                   .arg(QLatin1String(where), shown));
    return false;
}

QString callName(const std::optional<QString>& id) {
    return id ? Log::value(*id) : QStringLiteral("a call");
}
} // namespace

ProcessingCoordinator::ProcessingCoordinator(Host host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {
    if (!host_.clock)
        host_.clock = &Clock::system();
    if (!host_.timers)
        host_.timers = &TimerScheduler::main();
}

ProcessingCoordinator::~ProcessingCoordinator() = default;

Date ProcessingCoordinator::now() const {
    return host_.clock->now();
}

void ProcessingCoordinator::setTerminating() {
    isTerminating_ = true;
}

// --- processing

void ProcessingCoordinator::process(const QString& callID, ProcessingIntent intent, bool announcesWaiting) {
    if (locallyQueued_.contains(callID) || isTerminating_)
        return;
    if (!isSafeID(callID, "a processing request"))
        return;
    if (unopenedFailures_.remove(callID))
        refreshAttention();
    locallyQueued_.insert(callID);
    emit locallyQueuedChanged();
    if (processingStages_.remove(callID))
        emit processingStagesChanged();
    refreshProcessingCount(host_.calls());
    reloadStore();

    QPointer<ProcessingCoordinator> self(this);
    host_.run(
        ProcessingIntents::arguments(intent, callID), Lane::processing,
        [self, callID](const QString& line) {
            if (!self)
                return;
            if (const auto label = ProcessingStage::label(line))
                self->noteStage(*label, callID);
        },
        [self, callID, announcesWaiting](const PipelineOutcome& outcome) {
            if (self)
                self->finishRun(callID, announcesWaiting, outcome);
        });
}

void ProcessingCoordinator::finishRun(const QString& callID, bool announcesWaiting,
                                      const PipelineOutcome& outcome) {
    if (locallyQueued_.remove(callID))
        emit locallyQueuedChanged();
    if (processingStages_.remove(callID))
        emit processingStagesChanged();
    refreshProcessingCount(host_.calls());
    reloadStore();
    switch (outcome.kind) {
    case PipelineOutcome::Kind::succeeded:
        break;
    case PipelineOutcome::Kind::handledByAnotherProcess:
        recheckOwnership(callID);
        break;
    case PipelineOutcome::Kind::waiting:
        if (host_.noteWaitingForSetup)
            host_.noteWaitingForSetup(callID);
        if (announcesWaiting)
            post(NoticeEvent::audioSaved(), callID);
        break;
    case PipelineOutcome::Kind::interrupted:
        if (!isTerminating_)
            post(NoticeEvent::processingPaused(), callID);
        break;
    case PipelineOutcome::Kind::failed:
        announceProcessingThatNeverRan(callID, outcome.reason);
        break;
    }
}

void ProcessingCoordinator::noteStage(const QString& label, const QString& callID) {
    const auto existing = processingStages_.constFind(callID);
    if (existing != processingStages_.constEnd() && existing->label == label)
        return;
    processingStages_.insert(callID,
                             LiveStage{label, now(), LiveStage::Indicator::indeterminate, std::nullopt});
    emit processingStagesChanged();
}

ProcessingIntent ProcessingCoordinator::retryIntent(const QString& callID,
                                                    std::optional<Failure::Kind> failure) const {
    const auto listed = record(callID);
    const auto transcript = callFile(callID, CallFolder::transcript);
    return ProcessingIntents::retry(listed ? listed->meta.status : CallStatus::recorded, failure,
                                    transcript && QFileInfo::exists(*transcript));
}

void ProcessingCoordinator::recheckOwnership(const QString& callID) {
    std::erase_if(rechecks_, [](const auto& timer) { return !timer->isActive(); });
    QPointer<ProcessingCoordinator> self(this);
    rechecks_.push_back(host_.timers->once(ownershipRecheckSeconds, [self, callID] {
        if (!self || self->isTerminating_)
            return;
        const auto listed = self->record(callID);
        if (listed && !isSettled(listed->meta.status))
            self->recover(callID);
    }));
}

void ProcessingCoordinator::announceProcessingThatNeverRan(const QString& callID,
                                                           const std::optional<QString>& reason) {
    if (const auto path = callFile(callID, CallFolder::meta)) {
        QFile file(*path);
        if (file.open(QIODevice::ReadOnly)) {
            const auto meta = CallMeta::decode(file.readAll());
            // The tool recorded the failure itself; the completion announces it.
            if (meta && meta->status == CallStatus::failed)
                return;
        }
    }
    if (isTerminating_)
        return;
    Log::error(QStringLiteral("processing ") + Log::value(callID) + QStringLiteral(" could not start: ") +
               Log::value(reason.value_or(QStringLiteral("no details"))));
    post(NoticeEvent::processingCouldNotStart(reason), callID);
}

void ProcessingCoordinator::resolve(const Failure::Action& action, const QString& callID) {
    const auto open = [this](Window window) {
        if (host_.open)
            host_.open(window);
    };
    switch (action.kind) {
    case ActionKind::openMicrophoneSettings:
        SystemSettings::open(SettingsPane::microphone);
        break;
    case ActionKind::openSystemAudioSettings:
        SystemSettings::open(host_.microphoneDenied && host_.microphoneDenied() ? SettingsPane::microphone
                                                                                : SettingsPane::audioCapture);
        break;
    case ActionKind::downloadModel:
    case ActionKind::openSetup:
        open(Window::setup);
        break;
    case ActionKind::showLog:
        ExternalOpener::open(
            QUrl::fromLocalFile(CorvanePaths::logsDirectory() + QStringLiteral("/pipeline.log")));
        break;
    case ActionKind::openConfig:
        ExternalOpener::open(QUrl::fromLocalFile(CorvanePaths::configFile()));
        break;
    case ActionKind::logInToClaude:
    case ActionKind::useAPIKey:
    case ActionKind::installClaudeCode:
    case ActionKind::skipSummaries:
        open(Window::settings);
        break;
    case ActionKind::writeNotes:
        if (host_.writeNotes)
            host_.writeNotes(callID);
        break;
    case ActionKind::revealInFinder:
        if (const auto folder = callFile(callID, ""))
            ExternalOpener::reveal(*folder);
        break;
    case ActionKind::openStorage:
        ExternalOpener::open(QUrl::fromLocalFile(CorvanePaths::home()));
        break;
    case ActionKind::tryAgain:
        process(callID, retryIntent(callID, std::nullopt), true);
        break;
    case ActionKind::copyInstallCommand:
    case ActionKind::checkAgain:
    case ActionKind::pauseDownload:
    case ActionKind::resumeDownload:
    case ActionKind::playAudio:
    case ActionKind::moveToTrash:
    case ActionKind::importAudio:
        if (host_.showCall)
            host_.showCall(callID);
        break;
    }
}

// --- completions and attention

void ProcessingCoordinator::callsPublished(const QList<CallRecord>& calls) {
    std::map<QString, CallCompletionTracker::Observation> observations;
    for (const auto& call : calls)
        observations.try_emplace(
            call.id(), CallCompletionTracker::Observation{call.meta.status, call.meta.processingRun});
    for (const auto& completion : completionTracker_.observe(observations)) {
        const auto found = std::find_if(calls.begin(), calls.end(), [&](const CallRecord& call) {
            return call.id() == completion.callID;
        });
        announce(completion, found == calls.end() ? std::nullopt : std::optional(*found));
    }
    QSet<QString> stillFailed;
    for (const auto& call : calls) {
        if (call.meta.status == CallStatus::failed && unopenedFailures_.contains(call.id()))
            stillFailed.insert(call.id());
    }
    unopenedFailures_ = std::move(stillFailed);
    refreshProcessingCount(calls);
    refreshAttention();
}

void ProcessingCoordinator::announce(const CallCompletionTracker::Completion& completion,
                                     const std::optional<CallRecord>& record) {
    const QString& id = completion.callID;
    if (completion.status == CallStatus::failed) {
        if (!(host_.isShowingInPlace && host_.isShowingInPlace(id))) {
            unopenedFailures_.insert(id);
            refreshAttention();
        }
        const Failure failure = Failure::from(record ? record->meta.error : std::nullopt, false);
        std::optional<ProcessingNoticeButton> button;
        if (failure.primary) {
            QPointer<ProcessingCoordinator> self(this);
            button = ProcessingNoticeButton{failure.primary->title(), [self, action = *failure.primary, id] {
                                                if (self)
                                                    self->resolve(action, id);
                                            }};
        }
        post(NoticeEvent::notesFailed(failure), id, completion.eventID(), std::move(button));
        return;
    }
    ++readyCount_;
    emit readyCountChanged();
    const NoticeEvent ready =
        record ? NoticeEvent::notesReady(*record) : CallStore::notesReadyEventOnDisk(id);
    post(ready, id, completion.eventID());
}

void ProcessingCoordinator::refreshProcessingCount(const QList<CallRecord>& calls) {
    QSet<QString> busy = locallyQueued_;
    for (const auto& call : calls) {
        if (call.processingOwner == OwnerState::live)
            busy.insert(call.id());
    }
    const int count = std::max<int>(busy.size(), locallyQueued_.size() + importsInFlight_);
    if (count == processingCount_)
        return;
    if (count > 0 && processingCount_ == 0)
        processingStartedAt_ = now();
    else if (count == 0)
        processingStartedAt_.reset();
    processingCount_ = count;
    emit processingCountChanged();
}

void ProcessingCoordinator::refreshAttention() {
    std::set<AttentionReason> reasons;
    for (const auto& id : unopenedFailures_)
        reasons.insert(AttentionReason::failedCall(id));
    if (host_.microphoneDenied && host_.microphoneDenied())
        reasons.insert(AttentionReason::of(AttentionReason::Kind::microphoneDenied));
    if (host_.setupIncomplete && host_.setupIncomplete())
        reasons.insert(AttentionReason::of(AttentionReason::Kind::setupIncomplete));
    if (host_.configUnreadable && host_.configUnreadable())
        reasons.insert(AttentionReason::of(AttentionReason::Kind::configUnreadable));
    if (reasons == attentionReasons_)
        return;
    attentionReasons_ = std::move(reasons);
    emit attentionReasonsChanged();
}

void ProcessingCoordinator::callWasOpened(const QString& callID) {
    if (unopenedFailures_.remove(callID))
        refreshAttention();
}

// --- recovery and import

void ProcessingCoordinator::recover(const std::optional<QString>& only) {
    if (isTerminating_)
        return;
    if (host_.skipsRecovery && host_.skipsRecovery()) {
        Log::info(QStringLiteral("qa hooks: recovery sweep skipped, unsettled calls stay as they are"));
        return;
    }
    if (recoveryIsRunning_) {
        recoveryWasRequestedAgain_ = true;
        return;
    }
    if (only && !isSafeID(*only, "a recovery request"))
        return;
    recoveryIsRunning_ = true;
    auto sweep = std::make_shared<Sweep>();
    QStringList arguments{QStringLiteral("recover")};
    if (only)
        arguments << *only;
    arguments << QStringLiteral("--finalize-only") << QStringLiteral("--json");
    QPointer<ProcessingCoordinator> self(this);
    host_.run(
        arguments, Lane::housekeeping,
        [self, sweep](const QString& line) {
            if (self)
                self->takeRecoveryLine(sweep, line);
        },
        [self, sweep](const PipelineOutcome&) {
            if (self)
                self->finishSweep(sweep);
        });
}

void ProcessingCoordinator::takeRecoveryLine(const std::shared_ptr<Sweep>& sweep, const QString& line) {
    const auto event = RecoveryEvent::parse(line);
    if (!event || (event->id && !isSafeID(*event->id, "recovery")))
        return;
    sweep->sweep.record(*event);
    const auto& id = event->id;
    switch (event->kind) {
    case RecoveryEvent::Kind::ready:
        if (id)
            sweep->ready.append(*id);
        break;
    case RecoveryEvent::Kind::progress:
        if (id && event->message) {
            if (const auto label = ProcessingStage::label(*event->message)) {
                noteStage(*label, *id);
                sweep->staged.insert(*id);
            }
        }
        break;
    case RecoveryEvent::Kind::error:
        Log::error(QStringLiteral("recovery could not handle ") + callName(id) + QStringLiteral(": ") +
                   Log::value(event->message.value_or(QStringLiteral("no details"))));
        if (id) {
            recoveryDiagnostics_.insert(
                *id, event->message.value_or(L10n::text("Recovery could not read this call.")));
            emit recoveryDiagnosticsChanged();
        }
        break;
    case RecoveryEvent::Kind::ownershipUnknown:
        Log::info(QStringLiteral("recovery left ") + callName(id) +
                  QStringLiteral(" untouched because its recording ownership is unknown"));
        break;
    case RecoveryEvent::Kind::recovered:
    case RecoveryEvent::Kind::queued:
    case RecoveryEvent::Kind::complete:
        break;
    }
}

void ProcessingCoordinator::finishSweep(const std::shared_ptr<Sweep>& sweep) {
    recoveryIsRunning_ = false;
    reloadStore();
    if (const auto notice = sweep->sweep.notice()) {
        Log::info(QStringLiteral("recovery saved ") +
                  Log::value(notice->eventID.mid(notice->eventID.indexOf('|') + 1)) + QStringLiteral(": ") +
                  Log::value(notice->text));
        post(NoticeEvent::recordingRecovered(notice->text), notice->callID, notice->eventID);
    }
    for (const auto& id : sweep->ready)
        process(id, sweepIntent(id), false);
    // A stage the sweep showed for a call that is not processed now would hide its real status.
    bool removed = false;
    for (const auto& id : sweep->staged) {
        if (!locallyQueued_.contains(id))
            removed = processingStages_.remove(id) || removed;
    }
    if (removed)
        emit processingStagesChanged();
    if (recoveryWasRequestedAgain_) {
        recoveryWasRequestedAgain_ = false;
        recover(std::nullopt);
    }
}

ProcessingIntent ProcessingCoordinator::sweepIntent(const QString& callID) const {
    const auto listed = record(callID);
    const auto transcript = callFile(callID, CallFolder::transcript);
    const bool summarizing = listed && listed->meta.status == CallStatus::summarizing;
    return summarizing && transcript && QFileInfo::exists(*transcript) ? ProcessingIntent::summarizeOnly
                                                                       : ProcessingIntent::resume;
}

void ProcessingCoordinator::importAudio(const QString& filePath) {
    ++importsInFlight_;
    clearImportFailure();
    refreshProcessingCount(host_.calls());
    auto imported = std::make_shared<std::optional<QString>>();
    QPointer<ProcessingCoordinator> self(this);
    // An absolute path can never be read as an option.
    host_.run(
        {QStringLiteral("import"), QFileInfo(filePath).absoluteFilePath(), QStringLiteral("--add-only"),
         QStringLiteral("--json")},
        Lane::housekeeping,
        [imported](const QString& line) {
            if (const auto event = ImportEvent::parse(line); event && isSafeID(event->id, "an import"))
                *imported = event->id;
        },
        [self, imported](const PipelineOutcome& outcome) {
            if (self)
                self->finishImport(imported, outcome);
        });
}

void ProcessingCoordinator::finishImport(const std::shared_ptr<std::optional<QString>>& imported,
                                         const PipelineOutcome& outcome) {
    --importsInFlight_;
    refreshProcessingCount(host_.calls());
    reloadStore();
    switch (outcome.kind) {
    case PipelineOutcome::Kind::succeeded:
        if (const auto id = *imported) {
            process(*id, ProcessingIntent::resume, true);
            if (host_.select)
                host_.select(*id);
            callWasOpened(*id);
        }
        break;
    case PipelineOutcome::Kind::handledByAnotherProcess:
    case PipelineOutcome::Kind::waiting:
    case PipelineOutcome::Kind::interrupted:
        break;
    case PipelineOutcome::Kind::failed: {
        const Failure failure = Failure::from(outcome.reason, false);
        if (failure.kind == Failure::Kind::unreadableImport)
            showImportFailure(failure);
        else
            post(NoticeEvent::importFailed(outcome.reason), std::nullopt, std::nullopt, openCallsButton());
        break;
    }
    }
}

void ProcessingCoordinator::showImportFailure(const Failure& failure) {
    Log::error(QStringLiteral("import refused: ") + Log::value(failure.explanation));
    importFailure_ = failure;
    emit importFailureChanged();
    if (host_.select)
        host_.select(std::nullopt);
    post(NoticeEvent::importFailed(failure.explanation), std::nullopt, std::nullopt, openCallsButton());
}

void ProcessingCoordinator::clearImportFailure() {
    if (!importFailure_)
        return;
    importFailure_.reset();
    emit importFailureChanged();
}

// --- helpers

void ProcessingCoordinator::post(NoticeEvent notice, std::optional<QString> callID,
                                 std::optional<QString> eventID,
                                 std::optional<ProcessingNoticeButton> button) {
    if (host_.post)
        host_.post(notice, std::move(callID), std::move(eventID), std::move(button));
}

ProcessingNoticeButton ProcessingCoordinator::openCallsButton() {
    QPointer<ProcessingCoordinator> self(this);
    return {L10n::text("Open"), [self] {
                if (self && self->host_.open)
                    self->host_.open(Window::calls);
            }};
}

std::optional<CallRecord> ProcessingCoordinator::record(const QString& callID) const {
    const auto calls = host_.calls();
    const auto found =
        std::find_if(calls.begin(), calls.end(), [&](const CallRecord& call) { return call.id() == callID; });
    return found == calls.end() ? std::nullopt : std::optional(*found);
}

std::optional<QString> ProcessingCoordinator::callFile(const QString& callID, const char* file) const {
    const auto listed = record(callID);
    const QString folder =
        listed && CallFolder::isSafeComponent(listed->folderName) ? listed->folderName : callID;
    if (!CallFolder::isSafeComponent(folder))
        return std::nullopt;
    QString path = CorvanePaths::callsDirectory() + QLatin1Char('/') + folder;
    if (*file)
        path += QLatin1Char('/') + QLatin1String(file);
    return path;
}

void ProcessingCoordinator::reloadStore() {
    if (host_.reloadStore)
        host_.reloadStore();
}

} // namespace corvane
