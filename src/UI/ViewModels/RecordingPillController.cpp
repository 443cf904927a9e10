#include "UI/ViewModels/RecordingPillController.h"

#include "AppModel.h"
#include "Audio/LevelMonitor.h"
#include "Support/AppPreferences.h"
#include "Support/Log.h"
#include "Support/MainThread.h"
#include "Support/TimerScheduler.h"

namespace corvane {

namespace {
const LaneState silentLane;
} // namespace

RecordingPillController::RecordingPillController(TimerScheduler& timers, QObject* parent)
    : QObject(parent), timers_(timers) {}

RecordingPillController::~RecordingPillController() = default;

void RecordingPillController::bind(AppModel& model) {
    if (model_ == &model)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    if (levels_)
        disconnect(levels_, nullptr, this, nullptr);
    model_ = &model;
    levels_ = &model.levelMonitor();
    connect(&model, &AppModel::recordingChanged, this, &RecordingPillController::refresh);
    connect(&model, &AppModel::savedMomentChanged, this, &RecordingPillController::refresh);
    connect(&model, &AppModel::pillRowChanged, this, &RecordingPillController::refresh);
    connect(levels_, &LevelMonitor::youChanged, this, &RecordingPillController::youChanged);
    connect(levels_, &LevelMonitor::callChanged, this, &RecordingPillController::callChanged);
    // The model and its monitor go together; the pill shows nothing once they are gone.
    connect(&model, &QObject::destroyed, this, [this] {
        levels_ = nullptr;
        emit youChanged();
        emit callChanged();
    });
    refresh();
    emit youChanged();
    emit callChanged();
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
}

void RecordingPillController::setVisible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    emit visibleChanged();
}

void RecordingPillController::show(AppModel& model) {
    holdTimer_.reset();
    if (!model.preferences().showRecordingIndicator()) {
        Log::info(QStringLiteral("recording pill: the indicator is off, so no pill is built"));
        setVisible(false);
        return;
    }
    if (visible_)
        Log::info(QStringLiteral("recording pill: a new recording reuses the pill that is still showing"));
    bind(model);
    setVisible(true);
}

void RecordingPillController::hide() {
    setVisible(false);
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
    return levels_ ? levels_->you() : silentLane;
}

const LaneState& RecordingPillController::call() const {
    return levels_ ? levels_->call() : silentLane;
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
    if (model_ && recording_)
        model_->showCall(recording_->callID);
}

} // namespace corvane
