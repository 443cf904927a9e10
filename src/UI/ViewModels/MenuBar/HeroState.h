#pragma once

#include <QString>

namespace corvane {

class AppModel;

// What the menu-bar panel's top block says the application is doing now.
enum class HeroState {
    configUnreadable,
    setupIncomplete,
    microphoneDenied,
    starting,
    recording,
    stopping,
    saved,
    callInProgress,
    processing,
    listening,
};
QString rawValue(HeroState state);

namespace Hero {

// What the resolution reads of the model.
struct Facts {
    bool recording = false;
    bool captureStarted = false; // the recording has a call id
    bool saved = false;
    bool finalizing = false; // the saved moment is still being finalized
    bool configError = false;
    bool microphoneDenied = false;
    bool callInProgress = false;
    int processingCount = 0;
};

// The first state whose rule holds: a recording, then the saved moment, then the three attention
// states, then a call, then processing; listening otherwise.
HeroState resolve(const Facts& facts, bool setupComplete);
// Over the model; setup is complete once "setupCompletedVersion" is at least 1.
HeroState resolve(AppModel& model, bool setupComplete);
Facts facts(AppModel& model);

} // namespace Hero

} // namespace corvane
