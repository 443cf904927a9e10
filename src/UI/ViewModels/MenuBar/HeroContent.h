#pragma once

#include "AppModel/PillRow.h"
#include "AppModel/RecordingState.h"
#include "AppModel/SavedMoment.h"
#include "Pipeline/LiveStage.h"
#include "Support/Config/CorvaneConfig.h"
#include "Support/Foundation/Date.h"
#include "UI/ViewModels/MenuBar/HeroState.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

class AppModel;

// What one hero of the menu-bar panel shows for its state: the symbol, the title, the line under
// it, the trailing control and the second row. Pure; HeroBlock draws it and forwards the actions.
struct HeroContent {
    // What the content is read from.
    struct Inputs {
        std::optional<RecordingState> recording;
        std::optional<SavedMoment> savedMoment;
        std::optional<QString> configError;
        bool microphoneDenied = false;
        std::optional<PillRow> pillRow;
        QList<WatchedApp> callsInProgress;
        QList<WatchedApp> watchedApps;
        int processingCount = 0;
        std::optional<Date> processingStartedAt;
        QHash<QString, LiveStage> processingStages;
        static Inputs of(AppModel& model);
    };

    enum class Glyph {
        none,
        attention,
        recordCircle,
        recordCircleFill,
        checkmark,
        waveformMic,
        spinner,
        waveform
    };
    enum class Tone { inherited, secondary, live };
    enum class Line { none, text, health, recording, clock };
    enum class Action {
        none,
        openConfigFile,
        openSetup,
        openMicrophoneSettings,
        stop,
        takeNotes,
        recordEverything,
        copyNotice,
        healthAction,
    };
    enum class RowTwo { none, meter, stage, recordEverything };

    HeroState state = HeroState::listening;
    // A resolved recording state whose recording or moment is gone by now: an empty hero.
    bool empty = false;
    Glyph glyph = Glyph::none;
    Tone tone = Tone::inherited;
    QString title;
    // Marks the hero to assistive technologies as updating frequently.
    bool live = false;
    Line line = Line::none;
    QString lineText;
    // The row the health line and its action tell about.
    std::optional<PillRow> healthRow;
    bool linePrimary = false;    // primary style (else secondary)
    bool lineSelectable = false; // the config error can be copied
    Action control = Action::none;
    QString controlTitle;
    bool controlProminent = false; // prominent and the default action; else bordered
    RowTwo rowTwo = RowTwo::none;
    // Beside the meter: "Copy Notice", or the health action in its place.
    Action meterAction = Action::none;
    QString meterCallLabel;
    QString meterAppName;
    bool meterAccessible = true;
    QString stage;

    bool operator==(const HeroContent&) const = default;

    static HeroContent of(HeroState state, const Inputs& inputs, Date now);

    // Clock, " · <device>", " · <app> is also in a call".
    static QString recordingLine(const RecordingState& recording, const QList<WatchedApp>& callsInProgress,
                                 Date now);
    // The first app in a call that is not the recorded one; any app for a manual recording.
    static std::optional<WatchedApp> otherAppInACall(const RecordingState& recording,
                                                     const QList<WatchedApp>& callsInProgress);
    static QString processingTitle(int count);
    // The stage of the call whose id sorts last.
    static std::optional<QString> currentStage(const QHash<QString, LiveStage>& stages);
    // "%@ elapsed" with the clock since the start, or nothing without one.
    static QString elapsedLine(const std::optional<Date>& since, Date now);
};

} // namespace corvane
