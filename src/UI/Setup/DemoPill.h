#pragma once

#include "Support/Foundation/Date.h"
#include "UI/ViewModels/Design/LevelMeterModel.h"

#include <QWidget>

namespace corvane {

class Clock;
class TimerScheduler;

// The demo's recording pill: the consent row, the record glyph, the clock and the compact level
// meter, or its saved state. It draws what it is given and does nothing.
class DemoPill : public QWidget {
    Q_OBJECT

public:
    struct State {
        bool saved = false;
        bool callIDArrived = false;
        bool consentRowShows = false;
        Date recordingStartedAt;
        bool operator==(const State&) const = default;
    };

    DemoPill(const State& state, LevelMeterModel::Services meter, double k, QWidget* parent = nullptr);

signals:
    // The clock or the meter drew something new.
    void redrawn();
};

} // namespace corvane
