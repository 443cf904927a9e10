#include "UI/ViewModels/Pill/RecordingPillController.h"

#include "AppModel.h"
#include "Audio/LevelMonitor.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"
#include "Support/Foundation/TimerScheduler.h"
#include "UI/ViewModels/Panels/FloatingPanels.h"
#include "UI/ViewModels/Pill/PillPosition.h"

#include <cmath>

namespace corvane {

namespace {
const LaneState silentLane;
} // namespace

RecordingPillController::RecordingPillController(TimerScheduler& timers, QObject* parent)
    : RecordingPillController(
          Services{
              .timers = &timers, .clock = nullptr, .host = nullptr, .panels = nullptr, .leavingNotices = {}},
          parent) {}

RecordingPillController::RecordingPillController(Services services, QObject* parent)
    : QObject(parent), timers_(*services.timers), clock_(services.clock ? *services.clock : Clock::system()),
      host_(services.host), panels_(services.panels ? *services.panels : FloatingPanels::shared()),
      leavingNotices_(std::move(services.leavingNotices)) {}

RecordingPillController::~RecordingPillController() {
    if (panels_.occupantFrames.erase(FloatingPanels::Occupant::pill) && panels_.repositionNotice)
        panels_.repositionNotice(true);
}

AppPreferences* RecordingPillController::preferences() const {
    return model_ ? &model_->preferences() : nullptr;
}

void RecordingPillController::bind(AppModel& model) {
    if (model_ == &model)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    if (levels_)
        disconnect(levels_, nullptr, this, nullptr);
    model_ = &model;
    levels_ = &model.levelMonitor();
    disconnect(preferenceChanges_);
    // A preference such as the text scale or the meters changes the pill's size; bursts collapse.
    preferenceChanges_ = connect(&model.preferences(), &AppPreferences::changed, this, [this] {
        QPointer<RecordingPillController> self(this);
        preferenceDebounce_ = timers_.once(preferenceDebounce, [self] {
            if (self)
                self->resizePanel();
        });
    });
    connect(&model, &AppModel::recordingChanged, this, &RecordingPillController::refresh);
    connect(&model, &AppModel::savedMomentChanged, this, &RecordingPillController::refresh);
    connect(&model, &AppModel::pillRowChanged, this, &RecordingPillController::refresh);
    connect(levels_, &LevelMonitor::youChanged, this, &RecordingPillController::youChanged);
    connect(levels_, &LevelMonitor::callChanged, this, &RecordingPillController::callChanged);
    connect(levels_, &LevelMonitor::lanesChanged, this, &RecordingPillController::lanesChanged);
    // The model and its monitor go together; the pill shows nothing once they are gone.
    connect(&model, &QObject::destroyed, this, [this] {
        levels_ = nullptr;
        emit youChanged();
        emit callChanged();
        emit lanesChanged();
    });
    refresh();
    emit youChanged();
    emit callChanged();
    emit lanesChanged();
}

void RecordingPillController::refresh() {
    if (!model_)
        return;
    // The three change together in one step of the model; identical values are not republished.
    if (recording_ == model_->recording() && savedMoment_ == model_->savedMoment() &&
        pillRow_ == model_->pillRow())
        return;
    recording_ = model_->recording();
    savedMoment_ = model_->savedMoment();
    pillRow_ = model_->pillRow();
    emit contentChanged();
    // On a later turn, once the view has drawn the new values.
    QPointer<RecordingPillController> self(this);
    MainThread::post(this, [self] {
        if (self)
            self->resizePanel();
    });
}

void RecordingPillController::setVisible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    emit visibleChanged();
}

void RecordingPillController::show(AppModel& model) {
    holdTimer_.reset();
    const bool showing = host_ ? panel_ && !hidden_ : visible_;
    if (showing) {
        Log::info(QStringLiteral("recording pill: a new recording reuses the pill that is still showing"));
        bind(model);
        resizePanel();
        return;
    }
    hidden_ = false;
    if (panel_) {
        // Still leaving: gone at once, and its leave's end finds another panel.
        host_->orderOut(*panel_);
        panel_.reset();
    }
    delayedEntry_.reset();
    if (!model.preferences().showRecordingIndicator()) {
        Log::info(QStringLiteral("recording pill: the indicator is off, so no pill is built"));
        setVisible(false);
        return;
    }
    bind(model);
    setVisible(true);
    if (!host_)
        return;
    const int id = host_->build(*this);
    panel_ = id;
    if (const auto stored = storedPosition(host_->screenName(id))) {
        host_->moveTo(id, *stored);
        host_->clamp(id, inset);
    }
    enterBehindLeavingNotices(id);
}

void RecordingPillController::enterBehindLeavingNotices(int id) {
    const LeavingNotices leaving = leavingNotices_ ? leavingNotices_() : LeavingNotices{};
    const double elapsed =
        leaving.count < 1 ? behindLeavingNotice : secondsBetween(leaving.since, clock_.now());
    if (!(elapsed < behindLeavingNotice)) {
        present(id);
        return;
    }
    const double delay = behindLeavingNotice - std::max(elapsed, 0.0);
    Log::info(QStringLiteral("recording pill: entering 150 ms behind the prompt's exit, %1 ms from now")
                  .arg(static_cast<long long>(std::trunc(delay * 1000 + 1e-9))));
    QPointer<RecordingPillController> self(this);
    delayedEntry_ = timers_.once(delay, [self, id] {
        if (self && self->panel_ == id && !self->hidden_)
            self->present(id);
    });
}

void RecordingPillController::present(int id) {
    setOccupant(host_->contentFrame(id));
    host_->enter(id);
}

void RecordingPillController::setOccupant(std::optional<QRectF> frame, bool animated) {
    if (frame)
        panels_.occupantFrames[FloatingPanels::Occupant::pill] = *frame;
    else
        panels_.occupantFrames.erase(FloatingPanels::Occupant::pill);
    if (panels_.repositionNotice)
        panels_.repositionNotice(animated);
}

void RecordingPillController::resizePanel() {
    if (hidden_ || !panel_ || !host_)
        return;
    QPointer<RecordingPillController> self(this);
    const int id = *panel_;
    host_->resize(id, inset, [self, id](QRectF frame) {
        if (self && !self->hidden_ && self->panel_ == id)
            self->setOccupant(frame);
    });
}

void RecordingPillController::hide() {
    hidden_ = true;
    setVisible(false);
    delayedEntry_.reset();
    if (panel_ && host_) {
        QPointer<RecordingPillController> self(this);
        const int id = *panel_;
        host_->leave(id, [self, id] {
            // A pill built since is not this one's to tear down.
            if (self && self->panel_ == id)
                self->panel_.reset();
        });
    }
    setOccupant(std::nullopt);
}

void RecordingPillController::panelMoved(int id, bool byUser) {
    if (!host_ || panel_ != id)
        return;
    const QRectF frame = host_->clamp(id, inset);
    // Resizes, clamps and restores move the panel too; only the user's drag is a chosen place.
    if (!byUser)
        return;
    if (AppPreferences* stored = preferences())
        stored->setValue(PillPosition::key(host_->screenName(id)),
                         QVariant(PillPosition::format(QPointF(frame.x(), frame.y()))));
    // The notices follow the drag as it goes, without an animation of their own.
    if (!hidden_)
        setOccupant(frame, false);
}

std::optional<QPointF>
RecordingPillController::storedPosition(const std::optional<QString>& screenName) const {
    AppPreferences* stored = preferences();
    if (!stored)
        return std::nullopt;
    const auto value = stored->value(PillPosition::key(screenName));
    if (!value || value->typeId() != QMetaType::QString)
        return std::nullopt;
    return PillPosition::parse(value->toString());
}

void RecordingPillController::hideUntilNextRecording() {
    holdTimer_.reset();
    hide();
}

void RecordingPillController::stopped(double holdingForSeconds) {
    QPointer<RecordingPillController> self(this);
    holdTimer_ = timers_.once(holdingForSeconds, [self] {
        MainThread::post(self.data(), [self] {
            if (self)
                self->hide();
        });
    });
}

RecordingPillController::Row RecordingPillController::row() const {
    if (recording_)
        return Row::live;
    if (!savedMoment_)
        return Row::none;
    return savedMoment_->outcome == SavedMoment::Outcome::finalizing ? Row::finalizing : Row::saved;
}

const LaneState& RecordingPillController::you() const {
    if (previewLanes_)
        return previewLanes_->first;
    return levels_ ? levels_->you() : silentLane;
}

const LaneState& RecordingPillController::call() const {
    if (previewLanes_)
        return previewLanes_->second;
    return levels_ ? levels_->call() : silentLane;
}

void RecordingPillController::preview(const RecordingPillContent::Inputs& inputs) {
    recording_ = inputs.recording;
    savedMoment_ = inputs.savedMoment;
    pillRow_ = inputs.pillRow;
    previewLanes_ = std::pair(inputs.you, inputs.call);
    emit contentChanged();
    emit youChanged();
    emit callChanged();
    emit lanesChanged();
}

RecordingPillContent::Inputs RecordingPillController::content() const {
    return {recording_, savedMoment_, pillRow_, you(), call()};
}

QString RecordingPillController::accessibilityLabel(Date now) const {
    return RecordingPillContent::accessibilityLabel(content(), now);
}

void RecordingPillController::stop() {
    if (model_)
        model_->stopRecording(QStringLiteral("stop"));
}

void RecordingPillController::copyNotice() {
    if (model_)
        model_->copyRecordingNotice();
}

void RecordingPillController::keepRecording() {
    if (model_)
        model_->keepRecordingThroughSilence();
}

void RecordingPillController::openCall() {
    if (!model_)
        return;
    // After a stop the pill still shows the call just recorded; without one, the list.
    if (recording_)
        model_->showCall(recording_->callID);
    else
        model_->showCall(savedMoment_ ? std::optional(savedMoment_->callID) : std::nullopt);
}

} // namespace corvane
