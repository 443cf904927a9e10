#pragma once

#include "AppModel/PillRow.h"
#include "AppModel/RecordingState.h"
#include "AppModel/SavedMoment.h"
#include "AppModel/Surfaces.h"
#include "Audio/LaneState.h"
#include "UI/ViewModels/Pill/RecordingPillContent.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AppModel;
class AppPreferences;
class Clock;
class FloatingPanels;
class LevelMonitor;
class RecordingPillController;
class Timer;
class TimerScheduler;

// Where the pill is drawn: a floating panel in the application, a fake in tests. Panels are
// named by the id build() gave; a panel that is gone ignores what is asked of it. Frames are
// content frames in panel coordinates (FloatingPanels).
class RecordingPillHost {
public:
    virtual ~RecordingPillHost() = default;
    // A new panel, not yet on screen, at the default origin; it never takes the keyboard and is
    // dragged by its content. It reports its moves to panelMoved().
    virtual int build(RecordingPillController& controller) = 0;
    // Takes a leaving panel off screen at once.
    virtual void orderOut(int panel) = 0;
    virtual QRectF contentFrame(int panel) const = 0;
    // The name of the screen the panel is on; empty when it has none.
    virtual std::optional<QString> screenName(int panel) const = 0;
    // Puts the content origin there, without animation.
    virtual void moveTo(int panel, QPointF origin) = 0;
    // Keeps the content frame inset inside its screen; the resulting frame.
    virtual QRectF clamp(int panel, double inset) = 0;
    // Re-measures the content; when the size changed, the bottom-right corner stays, and alongside
    // gets the new frame.
    virtual void resize(int panel, double inset, std::function<void(QRectF)> alongside) = 0;
    // Brings the panel on screen with its entry, and logs where it stands.
    virtual void enter(int panel) = 0;
    virtual void leave(int panel, std::function<void()> done) = 0;
};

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

    // The notice panels running their exit, and when the latest exit began.
    struct LeavingNotices {
        int count = 0;
        Date since;
    };
    struct Services {
        TimerScheduler* timers = nullptr; // required
        const Clock* clock = nullptr;     // null: Clock::system()
        // Null: no panel, only the published state.
        RecordingPillHost* host = nullptr;
        FloatingPanels* panels = nullptr; // null: FloatingPanels::shared()
        // Empty: no notice is ever leaving.
        std::function<LeavingNotices()> leavingNotices;
    };
    static constexpr double inset = 8;
    // A pill enters this long after a notice began to leave.
    static constexpr double behindLeavingNotice = 0.15;
    static constexpr double preferenceDebounce = 0.1;

    explicit RecordingPillController(TimerScheduler& timers, QObject* parent = nullptr);
    explicit RecordingPillController(Services services, QObject* parent = nullptr);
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
    // Opens the Calls window on the recording's call, or after a stop on the call just recorded,
    // or else on the list.
    Q_INVOKABLE void openCall();
    // The context menu's "Hide Until Next Recording": the next recording shows the pill again.
    Q_INVOKABLE void hideUntilNextRecording();

    // Shows fixed content without a model, for previews and snapshots; the commands do nothing.
    void preview(const RecordingPillContent::Inputs& inputs);

    // --- the panel ---
    // The host's report of a move of the panel; byUser while the user drags it. Only the user's
    // drag is remembered, per screen, and moves the notices along.
    void panelMoved(int panel, bool byUser);
    // The panel built for this pill, while there is one (waiting to enter, showing or leaving).
    std::optional<int> panel() const { return panel_; }
    bool isHidden() const { return hidden_; }
    // The stored place of a screen's pill, content origin in panel coordinates.
    std::optional<QPointF> storedPosition(const std::optional<QString>& screenName) const;

signals:
    void visibleChanged();
    // The recording, the saved moment or the extra row changed.
    void contentChanged();
    void youChanged();
    void callChanged();
    // After either lane or both changed, once.
    void lanesChanged();

private:
    void bind(AppModel& model);
    void refresh();
    void setVisible(bool visible);
    void resizePanel();
    void present(int panel);
    void enterBehindLeavingNotices(int panel);
    void setOccupant(std::optional<QRectF> frame, bool animated = true);
    AppPreferences* preferences() const;

    TimerScheduler& timers_;
    const Clock& clock_;
    RecordingPillHost* host_;
    FloatingPanels& panels_;
    std::function<LeavingNotices()> leavingNotices_;
    std::optional<int> panel_;
    bool hidden_ = false;
    std::unique_ptr<Timer> delayedEntry_;
    std::unique_ptr<Timer> preferenceDebounce_;
    QMetaObject::Connection preferenceChanges_;
    QPointer<AppModel> model_;
    LevelMonitor* levels_ = nullptr;
    bool visible_ = false;
    std::optional<RecordingState> recording_;
    std::optional<SavedMoment> savedMoment_;
    std::optional<PillRow> pillRow_;
    std::optional<std::pair<LaneState, LaneState>> previewLanes_;
    std::unique_ptr<Timer> holdTimer_;
};

} // namespace corvane
