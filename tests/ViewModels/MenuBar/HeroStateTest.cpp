// The menu-bar panel's hero: the first rule that holds picks the state.
#include "UI/ViewModels/MenuBar/HeroState.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(HeroState, TheFirstRuleThatHoldsWins) {
    using F = Hero::Facts;
    const auto recording = [](bool started) {
        F f;
        f.recording = true;
        f.captureStarted = started;
        return f;
    };
    const auto with = [](F f, auto change) {
        change(f);
        return f;
    };
    struct Case {
        const char* what;
        F facts;
        bool setupComplete;
        HeroState expected;
    };
    const Case cases[] = {
        {"nothing", F{}, true, HeroState::listening},
        {"processing", with(F{}, [](F& f) { f.processingCount = 2; }), true, HeroState::processing},
        {"a call over processing", with(F{}, [](F& f) { f.callInProgress = true, f.processingCount = 1; }),
         true, HeroState::callInProgress},
        {"microphone denied over a call",
         with(F{}, [](F& f) { f.microphoneDenied = f.callInProgress = true; }), true,
         HeroState::microphoneDenied},
        {"setup incomplete over the microphone", with(F{}, [](F& f) { f.microphoneDenied = true; }), false,
         HeroState::setupIncomplete},
        {"a config error with setup incomplete", with(F{}, [](F& f) { f.configError = true; }), false,
         HeroState::configUnreadable},
        {"saved over a config error", with(F{}, [](F& f) { f.saved = f.configError = true; }), true,
         HeroState::saved},
        {"finalizing", with(F{}, [](F& f) { f.saved = f.finalizing = true; }), true, HeroState::stopping},
        {"starting over everything",
         with(recording(false), [](F& f) { f.saved = f.configError = f.callInProgress = true; }), false,
         HeroState::starting},
        {"recording with a saved moment", with(recording(true), [](F& f) { f.saved = true; }), true,
         HeroState::recording},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rawValue(Hero::resolve(c.facts, c.setupComplete)), rawValue(c.expected)) << c.what;
}
