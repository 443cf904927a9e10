#pragma once

#include "Audio/LevelMonitor.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/TimerScheduler.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

namespace corvane {

class AppPreferences;

// What a level meter shows for a LevelMonitor's two lanes: per lane the symbol, caption, word
// and spoken value, the drawing and its geometry at a time; and when it redraws and how it holds
// the monitor's polling (a MeterLease attached while the meter can be seen).
class LevelMeterModel : public QObject {
    Q_OBJECT

public:
    enum class Form { wide, compact };
    enum class Drawing { none, bar, history, stepped };

    struct LaneView {
        QString symbolName;
        bool secondaryTone = false; // a muted microphone
        bool inTrouble = false;
        QString caption;             // wide form only
        std::optional<QString> word; // beside the lane
        QString accessibleLabel;
        QString accessibleValue;
        bool operator==(const LaneView&) const = default;
    };

    struct Bar {
        std::optional<QRectF> level;
        std::optional<QRectF> peak;
    };
    struct Segment {
        QRectF rect;
        bool lit = false;
    };

    struct Services {
        std::shared_ptr<LevelMonitor> monitor;
        const AppPreferences* preferences = nullptr; // "showLevelMeters"; null: on
        const Clock* clock = nullptr;                // null: Clock::system()
        TimerScheduler* timers = nullptr;            // null: TimerScheduler::main()
    };

    LevelMeterModel(Services services, Form form, QString callLabel, QString appName,
                    QObject* parent = nullptr);
    ~LevelMeterModel() override;

    Form form() const { return form_; }
    bool showsMeters() const;
    void setReduceMotion(bool reduce);
    bool reducesMotion() const { return reduceMotion_; }
    void setScaleFactor(double factor) { factor_ = factor; }
    double scaleFactor() const { return factor_; }

    LaneView lane(Lane lane) const;
    // What a lane's view depends on, but for the level a screen reader hears: equal keys give the
    // same symbol, words and spoken kind, so a poll that changes only the level words nothing.
    struct WordsKey {
        LaneState::Attention attention;
        bool muted = false;
        std::optional<LaneState::Word> word;
        bool receiving = false;
        LaneState::SpokenValue::Kind spoken = LaneState::SpokenValue::Kind::nothingHeard;
        bool showsMeters = true;
        bool operator==(const WordsKey&) const = default;
    };
    WordsKey wordsKey(Lane lane) const;
    Drawing drawing() const;
    MeterCadence cadence() const;
    bool isIdle(Date at) const;
    // Whether the drawing changes between the monitor's polls: the bar decays and its peak mark
    // falls, while the history bars move only as the monitor publishes, unless they fade out.
    bool movesBetweenPolls(Date at) const;
    Date now() const;
    const LaneState& state(Lane lane) const { return monitor_->lane(lane); }
    const MeterLease& lease() const { return lease_; }

    // Geometry of a w × h canvas.
    static Bar bar(const LaneState& lane, Date at, double w, double h);
    static QList<QRectF> historyBars(const std::array<double, LaneState::historyLength>& history, double w,
                                     double h);
    static QList<Segment> segments(int lit, double w, double h);
    // The stepped meters' schedule: every 0.25 s from 2001-01-01 00:00:00 UTC; the wait until the next step.
    static double untilNextStep(Date now);

    // Where the meter can be seen: its widget is shown, and its window is visible.
    void setShown(bool shown);
    void setWindowVisible(bool visible);
    bool isRedrawing() const;
    int frames() const { return frames_; }

signals:
    void changed(); // a lane's words or the drawing changed
    void frame();   // draw again now

private:
    void monitorChanged();
    void attachOrDetach();
    void scheduleRedraws();
    void redraw();

    std::shared_ptr<LevelMonitor> monitor_;
    const AppPreferences* preferences_;
    const Clock& clock_;
    TimerScheduler& timers_;
    Form form_;
    QString callLabel_;
    QString appName_;
    MeterLease lease_;
    bool showMeters_ = true; // "showLevelMeters", read once per change of the preferences
    bool reduceMotion_ = false;
    double factor_ = 1;
    bool shown_ = false;
    bool windowVisible_ = true;
    std::unique_ptr<Timer> redraw_;
    std::unique_ptr<Timer> firstStep_;
    int frames_ = 0;
};

} // namespace corvane
