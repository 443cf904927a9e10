#pragma once

#include "Support/Foundation/Date.h"
#include "UI/Setup/DemoPill.h"
#include "UI/ViewModels/Setup/SetupDemoTimeline.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AppPreferences;
class Clock;
class LevelMonitor;
class MotionPolicy;
class TimerScheduler;

// The demo on setup's first page: on a stage of 480 × 200 points times the text scale, a call
// prompt, the recording pill with moving meters and a running clock, its saved state and a short
// summary, played once by the timeline and again on a click or "Play again". Under reduced motion
// the still stage shows the end states side by side. The surfaces are laid out on a stage 25 %
// larger and drawn at 80 %; a window narrower than the stage draws it smaller still.
class SetupDemo : public QWidget {
    Q_OBJECT

public:
    struct Services {
        Clock* clock = nullptr;           // null: Clock::system()
        TimerScheduler* timers = nullptr; // null: TimerScheduler::main()
        // Reduced motion; null: full motion.
        MotionPolicy* motion = nullptr;
        // The QA harness's phase to hold.
        std::optional<QString> heldPhase;
        std::function<void(const QString& line)> log;
    };

    explicit SetupDemo(Services services, QWidget* parent = nullptr);
    ~SetupDemo() override;

    SetupDemoTimeline& timeline() { return *timeline_; }
    bool showsStillStage() const { return still_; }
    // W × H: 480 × 200 times the text scale.
    QSize stageSize() const;
    // The surfaces as laid out, before they are drawn at 80 %.
    QWidget* layoutStage() const { return host_; }
    // A click on the stage, or the accessible action.
    void playAgain();
    // How far the surface's arrival has come, 0…1 (1 for anything that is not arriving).
    double arrival(const QWidget* surface) const;
    // The prompt that just left is still fading out.
    bool showsLeavingPrompt() const;
    // How far the saved pill's glyph is from its place in its bounce, in points (0 at rest).
    double glyphBounce() const;

    // The whole stage; in a narrower window it is drawn smaller, down to half its size.
    QSize sizeHint() const override { return stageSize(); }
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // How much smaller than the stage it is drawn, 0.5…1.
    double fit() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeHost();
    bool reducesMotion() const;
    void play();
    void rebuild();
    void buildStill(double k);
    void buildMoving(double k);
    // The animated stage's surfaces follow the phase: each comes, changes and goes with the shared
    // transitions.
    void syncSurfaces(double k, SetupDemoTimeline::Phase before, bool moves);
    QWidget* makePill(const DemoPill::State& state, double k);
    void motionChanged();
    void framed();

    Services services_;
    std::unique_ptr<SetupDemoTimeline> timeline_;
    std::shared_ptr<LevelMonitor> monitor_;
    QPointer<QWidget> host_;
    bool still_ = false;
    // The stage's run exists: it started when first shown and ends when the stage goes away.
    bool active_ = false;
    SetupDemoTimeline::Phase drawnPhase_ = SetupDemoTimeline::Phase::idle;
    double drawnFactor_ = 0;
    bool drawnStill_ = false;
    int drawnBounces_ = 0;
    QPointer<QWidget> prompt_;
    QPointer<QWidget> pill_;
    std::optional<DemoPill::State> pillState_;
    QPointer<QWidget> summary_;
    QPointer<QWidget> leavingPrompt_;
    // Something on the stage moved in the last frame: the stage draws once more.
    bool moved_ = false;
};

} // namespace corvane
