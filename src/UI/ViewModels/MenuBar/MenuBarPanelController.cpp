#include "UI/ViewModels/MenuBar/MenuBarPanelController.h"

#include "AppModel.h"
#include "Pipeline/ProcessingCoordinator.h"
#include "Store/CallStore.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/MainThread.h"
#include "Support/Foundation/TimerScheduler.h"
#include "UI/ViewModels/Calls/DaySections.h"
#include "UI/ViewModels/Design/StatusViewModel.h"
#include "UI/ViewModels/MenuBar/MenuBarPanelLayout.h"

#include <QLocale>

namespace corvane {

MenuBarPanelController::MenuBarPanelController(const Clock& clock, TimerScheduler& timers, QObject* parent)
    : QObject(parent), clock_(clock), timers_(timers) {
    hero_ = HeroContent::of(state_, inputs_, clock_.now());
}

MenuBarPanelController::~MenuBarPanelController() = default;

void MenuBarPanelController::panelShown() {
    if (++panelsShown_ > 1)
        return;
    // What the clocks say now, then once a second while it shows.
    publish(inputs_, setupComplete_, recent_);
    QPointer<MenuBarPanelController> self(this);
    tick_ = timers_.repeating(1.0, [self] {
        if (self)
            self->publish(self->inputs_, self->setupComplete_, self->recent_);
    });
}

void MenuBarPanelController::panelHidden() {
    if (panelsShown_ == 0 || --panelsShown_ > 0)
        return;
    tick_.reset();
}

QString MenuBarPanelController::detailLine(const CallRecord& record) {
    const QDateTime start = DaySections::startOf(record.meta.startedAt);
    return L10n::filled("%@ · %@", {record.meta.source.name,
                                    QLocale().toString(start.toLocalTime().time(), QLocale::ShortFormat)});
}

MenuBarPanelController::RecentRow MenuBarPanelController::rowOf(const CallRecord& record,
                                                                const CallActivity& activity,
                                                                const std::optional<QString>& stage) {
    RecentRow row;
    row.id = record.id();
    row.title = record.displayTitle();
    row.detail = detailLine(record);
    row.status = record.meta.status;
    row.activity = activity;
    row.stage = stage;
    row.accessibleValue = StatusViewModel::word(row.status, row.activity, row.stage);
    return row;
}

void MenuBarPanelController::follow(AppModel& model, Actions extra) {
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = &model;
    AppModel* m = &model;
    Actions actions;
    actions.open = [m](AppWindow window) { m->open(window); };
    actions.showCall = [m](const QString& id) { m->showCall(id); };
    actions.stopRecording = [m] { m->stopRecording(QStringLiteral("stop")); };
    actions.copyNotice = [m] { m->copyRecordingNotice(); };
    actions.startRecording = [m](const std::optional<WatchedApp>& app) {
        m->startRecording(app, QStringLiteral("Manual"), QStringLiteral("the menu"));
    };
    actions.openConfigFile = [m] { m->openConfigFile(); };
    actions.openMicrophoneSettings = std::move(extra.openMicrophoneSettings);
    actions.quit = std::move(extra.quit);
    actions_ = std::move(actions);
    for (auto signal :
         {&AppModel::recordingChanged, &AppModel::savedMomentChanged, &AppModel::configErrorChanged,
          &AppModel::pillRowChanged, &AppModel::callsInProgressChanged, &AppModel::watchedAppsChanged,
          &AppModel::processingCountChanged, &AppModel::processingStagesChanged,
          &AppModel::unfinalizedChanged, &AppModel::locallyQueuedChanged})
        connect(&model, signal, this, &MenuBarPanelController::refreshLater);
    connect(&model.processing(), &ProcessingCoordinator::attentionReasonsChanged, this,
            &MenuBarPanelController::refreshLater);
    connect(&model.store(), &CallStore::callsChanged, this, &MenuBarPanelController::refreshLater);
    connect(&model.preferences(), &AppPreferences::changed, this, &MenuBarPanelController::refreshLater);
    refresh();
}

void MenuBarPanelController::refreshLater() {
    // A value set after its signal is read on the next turn.
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    QPointer<MenuBarPanelController> self(this);
    MainThread::post(this, [self] {
        if (!self)
            return;
        self->refreshQueued_ = false;
        self->refresh();
    });
}

void MenuBarPanelController::refresh() {
    if (!model_)
        return;
    AppModel& model = *model_;
    QList<RecentRow> rows;
    const auto& stages = model.processingStages();
    for (const CallRecord& record : MenuBarPanelLayout::recentCalls(model.store().calls())) {
        std::optional<QString> stage;
        if (const auto found = stages.find(record.id()); found != stages.end())
            stage = found->label;
        rows << rowOf(record, model.activity(record), stage);
    }
    publish(HeroContent::Inputs::of(model), model.preferences().setupCompletedVersion() >= 1,
            std::move(rows));
}

void MenuBarPanelController::preview(const HeroContent::Inputs& inputs, bool setupComplete,
                                     QList<RecentRow> recent) {
    publish(inputs, setupComplete, std::move(recent));
}

void MenuBarPanelController::publish(const HeroContent::Inputs& inputs, bool setupComplete,
                                     QList<RecentRow> recent) {
    inputs_ = inputs;
    setupComplete_ = setupComplete;
    Hero::Facts facts;
    facts.recording = inputs.recording.has_value();
    facts.captureStarted = inputs.recording && inputs.recording->callID;
    facts.saved = inputs.savedMoment.has_value();
    facts.finalizing = inputs.savedMoment && inputs.savedMoment->outcome == SavedMoment::Outcome::finalizing;
    facts.configError = inputs.configError.has_value();
    facts.microphoneDenied = inputs.microphoneDenied;
    facts.callInProgress = !inputs.callsInProgress.isEmpty();
    facts.processingCount = inputs.processingCount;
    const HeroState state = Hero::resolve(facts, setupComplete);
    const HeroContent hero = HeroContent::of(state, inputs, clock_.now());
    const bool recording = inputs.recording.has_value();
    if (state != state_) {
        state_ = state;
        hero_ = hero;
        emit heroStateChanged();
    } else if (!(hero == hero_)) {
        hero_ = hero;
        emit heroChanged();
    }
    if (!(recent == recent_)) {
        recent_ = std::move(recent);
        emit recentChanged();
    }
    if (recording != recording_) {
        recording_ = recording;
        emit quitTitleChanged();
    }
}

QString MenuBarPanelController::quitTitle() const {
    return MenuBarPanelLayout::quitTitle(recording_);
}

void MenuBarPanelController::run(HeroContent::Action action) {
    const auto call = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    switch (action) {
    case HeroContent::Action::none:
        return;
    case HeroContent::Action::openConfigFile:
        call(actions_.openConfigFile);
        break;
    case HeroContent::Action::openSetup:
        if (actions_.open)
            actions_.open(AppWindow::setup);
        break;
    case HeroContent::Action::openMicrophoneSettings:
        call(actions_.openMicrophoneSettings);
        break;
    case HeroContent::Action::stop:
        call(actions_.stopRecording);
        break;
    case HeroContent::Action::takeNotes:
        if (actions_.startRecording)
            actions_.startRecording(inputs_.callsInProgress.isEmpty()
                                        ? std::nullopt
                                        : std::optional<WatchedApp>(inputs_.callsInProgress.first()));
        break;
    case HeroContent::Action::recordEverything:
        if (actions_.startRecording)
            actions_.startRecording(std::nullopt);
        break;
    case HeroContent::Action::copyNotice:
        call(actions_.copyNotice);
        break;
    case HeroContent::Action::healthAction:
        break; // the health line's own button runs it
    }
}

void MenuBarPanelController::showCall(const QString& id) {
    if (actions_.showCall)
        actions_.showCall(id);
    emit closeRequested();
}

void MenuBarPanelController::openCalls() {
    if (actions_.open)
        actions_.open(AppWindow::calls);
    emit closeRequested();
}

void MenuBarPanelController::openSettings() {
    if (actions_.open)
        actions_.open(AppWindow::settings);
    emit closeRequested();
}

void MenuBarPanelController::quit() {
    if (actions_.quit)
        actions_.quit();
}

} // namespace corvane
