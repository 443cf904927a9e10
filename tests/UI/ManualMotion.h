#pragma once

// Every transition of the views on a manual clock, for as long as this lives:
//     ManualMotion motion;                     // shared player, display options and motion policy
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
    ManualClock clock;
    SimulatedDisplaySettings desktop;
    DisplayOptionsSource options{desktop, DisplayOptions{}};
    MotionPolicy policy{desktop, DisplayOptions{}};
    TransitionPlayer player{clock, clock};

    ManualMotion() {
        options.makeCurrent();
        policy.makeShared();
        player.makeShared();
    }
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
