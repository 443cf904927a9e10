#pragma once

#include "AppModel/RecordingState.h"
#include "Support/Config/CorvaneConfig.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class Announcer;
class AppModel;
class Clock;
class Timer;
class TimerScheduler;

// What the tray item draws, in order of the states it stands for.
enum class MenuBarGlyph { listening, callInProgress, starting, recording, recordingWithFault, attention };
QString rawValue(MenuBarGlyph glyph);
// starting, recording and recordingWithFault.
bool isRecordingGlyph(MenuBarGlyph glyph);

// The tray item's state: resolved from what the application model publishes, republished only
// when it changed, with a spoken announcement when the state moves (not on the first refresh and
// not among the three recording glyphs). No widgets; main thread only.
class MenuBarPresentation : public QObject {
    Q_OBJECT

public:
    // What the item is drawn from, read from the model on each refresh.
    struct Inputs {
        std::optional<RecordingState> recording;
        QList<WatchedApp> callsInProgress;
        QList<WatchedApp> watchedApps;
        bool needsAttention = false;
        bool hasFault = false;
        int readyCount = 0;
        bool showRecordingTime = true;
    };

    struct Snapshot {
        MenuBarGlyph glyph = MenuBarGlyph::listening;
        std::optional<QString> clock;
        int readyCount = 0;
        QString accessibilityValue;
        bool operator==(const Snapshot&) const = default;
    };

    // The source is read on each refresh; call sourceChanged() when it may read differently.
    MenuBarPresentation(std::function<Inputs()> source, const Clock& clock, TimerScheduler& timers,
                        Announcer* announcer, QObject* parent = nullptr);
    // Over the application model, its processing and its preferences.
    static std::unique_ptr<MenuBarPresentation> over(AppModel& model, const Clock& clock,
                                                     TimerScheduler& timers, Announcer* announcer,
                                                     QObject* parent = nullptr);
    ~MenuBarPresentation() override;

    const Snapshot& snapshot() const { return snapshot_; }
    // Refreshes on a later main-thread turn, so a value set after its signal is read.
    void sourceChanged();

    static MenuBarGlyph glyph(const Inputs& inputs);
    static QString stateSentence(MenuBarGlyph glyph, const Inputs& inputs, std::optional<double> elapsed);
    static Snapshot resolve(const Inputs& inputs, double elapsedSeconds);
    // The tray's tooltip: the clock and the sentence while a clock is shown, else the sentence.
    static QString tooltip(const Snapshot& snapshot);

signals:
    void snapshotChanged();

private:
    void refresh();

    std::function<Inputs()> source_;
    const Clock& clock_;
    TimerScheduler& timers_;
    Announcer* announcer_;
    std::unique_ptr<Timer> tick_; // once a second while a recording's clock runs
    Snapshot snapshot_;
    std::optional<MenuBarGlyph> announcedGlyph_;
    bool refreshQueued_ = false;
};

} // namespace corvane
