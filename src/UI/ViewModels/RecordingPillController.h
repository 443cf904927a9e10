#pragma once

#include "AppModel/PillRow.h"
#include "AppModel/RecordingState.h"
#include "AppModel/SavedMoment.h"
#include "AppModel/Surfaces.h"
#include "Audio/LaneState.h"
#include "UI/ViewModels/RecordingPillContent.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace corvane {

class AppModel;
class LevelMonitor;
class Timer;
class TimerScheduler;

// The recording pill's view model: when the pill is on screen, and what it shows there (the
// recording, the saved moment after a stop, the extra row and the two meter lanes), republished
// from the application model and its recording level monitor only when a value changed. The
// pill's widget draws these properties and forwards its buttons to the commands below.
class RecordingPillController : public QObject, public RecordingPill {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(corvane::RecordingPillController::Row row READ row NOTIFY contentChanged)
    Q_PROPERTY(std::optional<corvane::RecordingState> recording READ recording NOTIFY contentChanged)
    Q_PROPERTY(std::optional<corvane::SavedMoment> savedMoment READ savedMoment NOTIFY contentChanged)
    Q_PROPERTY(std::optional<corvane::PillRow> pillRow READ pillRow NOTIFY contentChanged)
    Q_PROPERTY(corvane::LaneState you READ you NOTIFY youChanged)
    Q_PROPERTY(corvane::LaneState call READ call NOTIFY callChanged)

public:
    // The pill's main row: a running recording, a stopped one being finished, or the saved one.
    enum class Row { none, live, finalizing, saved };
    Q_ENUM(Row)

    explicit RecordingPillController(TimerScheduler& timers, QObject* parent = nullptr);
    ~RecordingPillController() override;

    // --- the model's pill ---
    void show(AppModel& model) override;
    void hide() override;
    void stopped(double holdingForSeconds) override;

    // --- published state ---
    bool isVisible() const { return visible_; }
    Row row() const;
    const std::optional<RecordingState>& recording() const { return recording_; }
    const std::optional<SavedMoment>& savedMoment() const { return savedMoment_; }
    const std::optional<PillRow>& pillRow() const { return pillRow_; }
    const LaneState& you() const;
    const LaneState& call() const;
    // Everything the pill draws, for RecordingPillContent.
    RecordingPillContent::Inputs content() const;
    // The pill's spoken name at the time.
    QString accessibilityLabel(Date now) const;

    // --- what the pill's controls do ---
    Q_INVOKABLE void stop();
    Q_INVOKABLE void copyNotice();
    Q_INVOKABLE void keepRecording();
    // Opens the Calls window on the recording's call.
    Q_INVOKABLE void openCall();
    // The context menu's "Hide Until Next Recording": the next recording shows the pill again.
    Q_INVOKABLE void hideUntilNextRecording();

signals:
    void visibleChanged();
    // The recording, the saved moment or the extra row changed.
    void contentChanged();
    void youChanged();
    void callChanged();

private:
    void bind(AppModel& model);
    void refresh();
    void setVisible(bool visible);

    TimerScheduler& timers_;
    QPointer<AppModel> model_;
    LevelMonitor* levels_ = nullptr;
    bool visible_ = false;
    std::optional<RecordingState> recording_;
    std::optional<SavedMoment> savedMoment_;
    std::optional<PillRow> pillRow_;
    std::unique_ptr<Timer> holdTimer_;
};

} // namespace corvane
