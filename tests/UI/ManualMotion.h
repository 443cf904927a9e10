#pragma once

// Every transition of the views on a manual clock, for as long as this lives:
//     ManualMotion motion;                     // shared player, display options and motion policy
//     ManualMotion motion(&fixture.clock);     // the same on the clock the views are built with
//     motion.desktop.setReducesMotion(true);   // the desktop's reduce motion, read live
//     motion.clock.advance(0.1);               // frames fire as time moves
//     motion.settle();                          // until nothing animates

#include "Platform/Simulated/SimulatedDisplaySettings.h"
#include "Support/Foundation/ManualClock.h"
#include "UI/Design/DisplayOptionsSource.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/Panels/TransitionPlayer.h"

namespace corvane::test {

struct ManualMotion {
    // On a clock of its own, or on the fixture's clock that the views are built with.
    explicit ManualMotion(ManualClock* on = nullptr) : clock(on ? *on : own) {
        options.makeCurrent();
        policy.makeShared();
        player.makeShared();
    }

    ManualClock own;
    ManualClock& clock;
    SimulatedDisplaySettings desktop;
    DisplayOptionsSource options{desktop, DisplayOptions{}};
    MotionPolicy policy{desktop, DisplayOptions{}};
    TransitionPlayer player{clock, clock};

    // Moves time on until nothing animates (at most a few seconds); returns the seconds it took.
    double settle(double step = TransitionPlayer::frameInterval) {
        double elapsed = 0;
        while (player.running() > 0 && elapsed < 5) {
            clock.advance(step);
            elapsed += step;
        }
        return elapsed;
    }
};

} // namespace corvane::test
