#include "UI/ViewModels/Calls/CallsWindowController.h"

#include "UI/ViewModels/Calls/CallsWindowNotifications.h"

#include "AppModel.h"
#include "Pipeline/ProcessingCoordinator.h"
#include "Platform/UndoStack.h"
#include "Store/CallActivity.h"
#include "Store/CallStore.h"
#include "Support/App/AppPreferences.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/Pasteboard.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/TimerScheduler.h"
#include "UI/ViewModels/Calls/TrashNeighbour.h"

#include <QMimeDatabase>

namespace corvane {

namespace {
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;
} // namespace

CallsWindowController::CallsWindowController(AppModel& model, TimerScheduler& timers, UndoStack* undoStack,
                                             QObject* parent)
    : QObject(parent), model_(model), store_(model.store()), preferences_(model.preferences()),
      timers_(timers), undoStack_(undoStack) {
    connect(&model_, &AppModel::selectedCallIDChanged, this, [this] {
        emit selectionChanged();
        emit detailChanged();
        emit stateChanged();
        reroute();
    });
    connect(&model_, &AppModel::importFailureChanged, this, &CallsWindowController::detailChanged);
    connect(&model_, &AppModel::textEntryHasFocusChanged, this, &CallsWindowController::stateChanged);
    connect(&model_, &AppModel::windowRequestsChanged, this, &CallsWindowController::drainRequests);
    connect(&store_, &CallStore::searchMatchesChanged, this, &CallsWindowController::reroute);
    connect(&store_, &CallStore::activeQueryChanged, this, [this] {
        reroute();
        emit emptyChanged();
    });
    connect(&store_, &CallStore::visibleCallsChanged, this, [this] {
        emit emptyChanged();
        emit detailChanged();
        emit stateChanged();
    });
    connect(&store_, &CallStore::lastErrorChanged, this, &CallsWindowController::alertChanged);
    // Requests queued before the window existed are performed when it first appears.
    drainRequests();
}

CallsWindowController::~CallsWindowController() = default;

// MARK: search

void CallsWindowController::setQuery(const QString& query) {
    if (query == query_)
        return;
    query_ = query;
    emit queryChanged();
    store_.search(query_, scope_);
}

void CallsWindowController::setScope(SearchScope scope) {
    if (scope == scope_)
        return;
    scope_ = scope;
    emit scopeChanged();
    store_.search(query_, scope_);
}

void CallsWindowController::searchCalls(std::optional<SearchScope> scope, std::optional<QString> query) {
    ++findBarDismissals_;
    emit findBarDismissed();
    if (scope)
        setScope(*scope);
    if (query)
        setQuery(*query);
    emit searchPresented();
}

void CallsWindowController::requestFind() {
    ++findRequests_;
    emit findRequested();
}

void CallsWindowController::listen(CallsWindowNotifications& notifications) {
    // The posted search fills the field and opens it; unlike the menu's, it leaves the find bar.
    connect(&notifications, &CallsWindowNotifications::searchCalls, this,
            [this](const QString& query, const QString& scope) {
                if (scope == rawValue(SearchScope::notes))
                    setScope(SearchScope::notes);
                setQuery(query);
                emit searchPresented();
            });
}

// MARK: selection and detail

std::optional<QString> CallsWindowController::selectedCallID() const {
    return model_.selectedCallID();
}

std::optional<CallRecord> CallsWindowController::selectedRecord() const {
    const auto id = model_.selectedCallID();
    return id ? store_.record(*id) : std::nullopt;
}

std::optional<CallRecord> CallsWindowController::recordOf(const QString& id) const {
    return store_.record(id);
}

void CallsWindowController::select(const std::optional<QString>& id) {
    if (id == model_.selectedCallID())
        return;
    model_.setSelectedCallID(id);
    if (id)
        model_.setImportFailure(std::nullopt);
}

CallsWindowController::Detail CallsWindowController::detail() const {
    if (selectedRecord())
        return Detail::call;
    if (model_.importFailure())
        return Detail::importFailure;
    return Detail::selectACall;
}

std::optional<QString> CallsWindowController::importFailure() const {
    return model_.importFailure();
}

std::optional<Failure> CallsWindowController::importFailureBlock() const {
    const std::optional<QString> text = model_.importFailure();
    if (!text)
        return std::nullopt;
    const std::optional<Failure>& refused = model_.processing().importFailure();
    if (refused && refused->explanation == *text)
        return refused;
    // Only the text is known: the refused import's block, with that text.
    Failure failure = Failure::unreadableImport();
    failure.explanation = *text;
    return failure;
}

DetailTab CallsWindowController::rememberedTab() const {
    const std::optional<QVariant> stored = preferences_.value(tabKey);
    if (stored && stored->typeId() == QMetaType::QString)
        return fromRaw<DetailTab>(stored->toString()).value_or(DetailTab::summary);
    return DetailTab::summary;
}

DetailTab CallsWindowController::tab() const {
    return searchTab_.value_or(rememberedTab());
}

void CallsWindowController::setTab(DetailTab tab) {
    const DetailTab before = this->tab();
    preferences_.setValue(tabKey, rawValue(tab));
    searchTab_.reset();
    if (this->tab() != before)
        emit tabChanged();
}

void CallsWindowController::setSearchTab(std::optional<DetailTab> tab) {
    const DetailTab before = this->tab();
    searchTab_ = tab;
    if (this->tab() != before)
        emit tabChanged();
}

void CallsWindowController::reroute() {
    const auto id = model_.selectedCallID();
    if (store_.activeQuery().isEmpty() || !id) {
        setSearchTab(std::nullopt);
        return;
    }
    const auto match = store_.searchMatches().constFind(*id);
    if (match == store_.searchMatches().constEnd()) {
        setSearchTab(std::nullopt);
        return;
    }
    setSearchTab(match->transcriptOnly ? DetailTab::transcript : DetailTab::summary);
}

// MARK: empty state and alert

CallsWindowController::Empty CallsWindowController::empty() const {
    if (!store_.visibleCalls().isEmpty())
        return Empty::none;
    return store_.activeQuery().isEmpty() ? Empty::noCalls : Empty::noMatches;
}

QString CallsWindowController::emptyTitle() const {
    return !store_.activeQuery().isEmpty() ? L10n::text("No Matches") : L10n::text("No calls yet");
}

QString CallsWindowController::emptySymbol() const {
    return !store_.activeQuery().isEmpty() ? QStringLiteral("magnifyingglass") : QStringLiteral("waveform");
}

QString CallsWindowController::emptyDescription() const {
    if (!store_.activeQuery().isEmpty())
        return L10n::filled("Nothing mentions “%@”.", {store_.activeQuery()});
    return L10n::text("Join a Slack huddle and Corvane will offer to take notes.");
}

bool CallsWindowController::emptyOffersImport() const {
    return store_.activeQuery().isEmpty();
}

std::optional<QString> CallsWindowController::alert() const {
    return store_.lastError();
}

void CallsWindowController::dismissAlert() {
    store_.setLastError(std::nullopt);
}

void CallsWindowController::pickerFailed(const QString& description) {
    store_.setLastError(L10n::filled("Could not open the file: %@", {description}));
}

QStringList CallsWindowController::importFilters() {
    // Types that list other files rather than hold sound.
    static const QStringList lists{QStringLiteral("audio/x-mpegurl"), QStringLiteral("audio/x-scpls"),
                                   QStringLiteral("audio/x-ms-asx"), QStringLiteral("audio/x-iriver-pla"),
                                   QStringLiteral("audio/x-amzxml")};
    QStringList patterns;
    for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
        if (!type.name().startsWith(QLatin1String("audio/")) || lists.contains(type.name()))
            continue;
        for (const QString& pattern : type.globPatterns())
            if (!patterns.contains(pattern))
                patterns << pattern;
    }
    patterns.sort();
    return {L10n::filled("Audio files (%@)", {patterns.join(QLatin1Char(' '))}), L10n::text("All files (*)")};
}

void CallsWindowController::importAudio(const QString& path) {
    if (!path.isEmpty())
        model_.importAudio(path);
}

// MARK: actions

CallWindowState CallsWindowController::state() const {
    CallWindowState state;
    state.hasSelection = model_.selectedCallID().has_value();
    if (const auto record = selectedRecord())
        state.canMoveToTrash =
            isSettled(record->meta.status) && !model_.textEntryHasFocus() && record->canMoveToTrash;
    return state;
}

CallWindowActions CallsWindowController::actions() {
    QPointer<CallsWindowController> self(this);
    const std::optional<QString> selected = model_.selectedCallID();
    CallWindowActions actions;
    actions.state = state();
    actions.importAudio = [self] {
        if (self)
            emit self->importRequested();
    };
    actions.searchCalls = [self](std::optional<SearchScope> scope) {
        if (self)
            self->searchCalls(scope);
    };
    actions.showShortcuts = [self] {
        if (self)
            emit self->shortcutsRequested();
    };
    actions.showTab = [self](DetailTab tab) {
        if (self)
            self->setTab(tab);
    };
    actions.moveToTrash = [self, selected] {
        if (self && selected)
            self->moveToTrash(*selected);
    };
    return actions;
}

bool CallsWindowController::canCopySummary(const CallRecord& record) const {
    return record.summary.has_value();
}

bool CallsWindowController::canProcessAgain(const CallRecord& record) const {
    if (record.meta.status == CallStatus::recording)
        return false;
    const CallActivity activity = model_.activity(record);
    return activity.is<CallActivity::Waiting>() || activity.is<CallActivity::NotFinished>() ||
           activity.is<CallActivity::Settled>();
}

void CallsWindowController::copySummary(const QString& id) {
    const std::optional<QString> markdown = store_.summaryMarkdown(id);
    if (!markdown)
        return;
    Pasteboard::copy(*markdown, QStringLiteral("the summary"));
    emit noticeShown(TransientNoticeMessage{QUuid::createUuid(), L10n::text("Summary Copied"), {}, {}});
}

void CallsWindowController::revealInFileManager(const QString& id) {
    const std::optional<CallRecord> record = store_.record(id);
    if (!record || record->folderName.isEmpty() || record->folderName.contains(QLatin1Char('/')) ||
        record->folderName.startsWith(QLatin1Char('.')))
        return;
    ExternalOpener::reveal(CorvanePaths::home() + QStringLiteral("/calls/") + record->folderName);
}

void CallsWindowController::processAgain(const QString& id) {
    const std::optional<CallRecord> record = store_.record(id);
    if (!record || !canProcessAgain(*record))
        return;
    model_.processing().process(id, ProcessingIntent::again, true);
}

void CallsWindowController::moveToTrash(const QString& id) {
    bool movedSelection = false;
    if (model_.selectedCallID() == id) {
        QStringList ids;
        ids.reserve(store_.visibleCalls().size());
        for (const CallRecord& record : store_.visibleCalls())
            ids.append(record.id());
        model_.setSelectedCallID(TrashNeighbour::select(id, ids));
        movedSelection = true;
    }
    QPointer<CallsWindowController> self(this);
    const CallStore::TrashOutcome outcome = store_.moveToTrash(id, undoStack_, [self, id] {
        if (self)
            self->model_.setSelectedCallID(id);
    });
    if (outcome) {
        showUndoNotice(outcome.undoStep);
        return;
    }
    if (movedSelection)
        model_.setSelectedCallID(id);
}

void CallsWindowController::showUndoNotice(std::optional<std::uint64_t> step) {
    // Undo acts on exactly this move, whatever was recorded after it.
    UndoStack* stack = undoStack_;
    TransientNoticeMessage notice{QUuid::createUuid(), L10n::text("Moved to Trash"), L10n::text("Undo"), {}};
    notice.action = [stack, step] {
        if (stack && step)
            stack->undo(*step);
    };
    emit noticeShown(notice);
}

// MARK: window requests

void CallsWindowController::drainRequests() {
    const QList<WindowRequest> snapshot = model_.windowRequests();
    if (snapshot.isEmpty())
        return;
    QPointer<CallsWindowController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, snapshot] {
            if (!self)
                return;
            for (const WindowRequest& request : snapshot) {
                if (self && self->model_.windowRequests().contains(request))
                    self->fulfil(request);
            }
        },
        Qt::QueuedConnection);
}

void CallsWindowController::fulfil(const WindowRequest& request) {
    QPointer<CallsWindowController> self(this);
    std::visit(Overloaded{
                   [&](const WindowRequest::SearchCalls& search) { searchCalls(search.scope, search.query); },
                   [&](const WindowRequest::ShowTab& show) { setTab(show.tab); },
                   [&](const WindowRequest::ImportAudio&) { emit importRequested(); },
                   [&](const WindowRequest::KeyboardShortcuts&) { emit shortcutsRequested(); },
                   [&](const WindowRequest::FindInTranscript&) {
                       setTab(DetailTab::transcript);
                       findTimers_.push_back(timers_.once(0.4, [self] {
                           if (!self)
                               return;
                           ++self->findRequests_;
                           emit self->findRequested();
                       }));
                   },
                   [&](const WindowRequest::PreviewCopiedNotice&) {
                       emit noticeShown(
                           TransientNoticeMessage{QUuid::createUuid(), L10n::text("Summary Copied"), {}, {}});
                   },
                   [&](const WindowRequest::PreviewUndoNotice&) { showUndoNotice(std::nullopt); },
               },
               request.kind);
    model_.fulfilled(request);
}

} // namespace corvane
