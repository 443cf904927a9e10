#include "GateTestLog.h"

#include "Platform/Simulated/SimulatedGlobalHotKey.h"
#include "Support/Desktop/HotKey.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
struct Fixture {
    SimulatedGlobalHotKey backend;
    QString stored; // the "shortcut" preference; empty when never written
    int presses = 0;
    HotKey hotKey{backend, [this] { return stored; }};

    void start() {
        hotKey.registerAction([this] { ++presses; });
    }
};

const HotKeyCombination altSuperA{QChar('A'), false, true, true};
} // namespace

TEST(HotKey, FollowsThePreferenceAndGrabsOnlyOnAChangedChoice) {
    Fixture f;
    f.start();
    EXPECT_EQ(f.backend.grabbed(), altSuperA) << "nothing stored: Option-Command-A";
    EXPECT_EQ(f.backend.grabCount(), 1);

    f.hotKey.refresh(); // an unrelated preference changed
    EXPECT_EQ(f.backend.grabCount(), 1);

    struct Step {
        const char* stored;
        std::optional<HotKeyCombination> grabbed;
        int grabs;
    };
    for (const Step step : {Step{"off", std::nullopt, 1}, Step{"optionCommandA", altSuperA, 2},
                            Step{"optionCommandR", HotKeyCombination{QChar('R'), false, true, true}, 3},
                            Step{"controlOptionCommandA", HotKeyCombination{QChar('A'), true, true, true}, 4},
                            Step{"OptionCommandA", altSuperA, 5}, Step{"anything", altSuperA, 5}}) {
        f.stored = step.stored;
        f.hotKey.refresh();
        EXPECT_EQ(f.backend.grabbed(), step.grabbed) << step.stored;
        EXPECT_EQ(f.backend.grabCount(), step.grabs) << step.stored;
    }

    f.backend.press();
    f.backend.press();
    EXPECT_EQ(f.presses, 0) << "the action runs as a task of its own, never inside the press";
    EXPECT_TRUE(test::processEventsUntil([&] { return f.presses == 2; }));
}

TEST(HotKey, ARefusedGrabLogsOneErrorAndActsAsNoShortcut) {
    Fixture f;
    f.backend.setFailure(HotKeyFailure{HotKeyFailure::Kind::refused, 10});
    f.start();
    f.hotKey.refresh();
    f.hotKey.refresh();
    EXPECT_EQ(f.backend.grabCount(), 1) << "not tried again until the choice changes";
    EXPECT_EQ(f.hotKey.registered(), HotKey::Shortcut::optionCommandA);
    EXPECT_EQ(f.hotKey.effective(), HotKey::Shortcut::off);
    EXPECT_EQ(test::countLines("ERROR could not register Corvane shortcut: 10"), 1);
    EXPECT_EQ(test::appLogLines().size(), 1);

    // A desktop without a grab (Wayland) says so once, not as an error.
    f.backend.setFailure(HotKeyFailure{HotKeyFailure::Kind::unavailable, 1});
    for (const char* stored : {"optionCommandR", "optionCommandA"}) {
        f.stored = stored;
        f.hotKey.refresh();
    }
    EXPECT_EQ(test::countLines("INFO this desktop offers no global shortcut, Corvane works without one"), 1);
    EXPECT_EQ(test::countLines("could not register Corvane shortcut: 10"), 1);

    f.backend.setFailure(std::nullopt);
    f.stored = "optionCommandR";
    f.hotKey.refresh();
    EXPECT_EQ(f.hotKey.effective(), HotKey::Shortcut::optionCommandR);
}

TEST(HotKey, SpellsTheKeysWithLocalizedModifierNames) {
    const auto upper = [](const QString& text) { return text.toUpper(); };
    EXPECT_EQ(HotKey::spelled(HotKey::Shortcut::optionCommandA, upper), "OPTION-COMMAND-A");
    EXPECT_EQ(HotKey::spelled(HotKey::Shortcut::controlOptionCommandA, upper), "CONTROL-OPTION-COMMAND-A");
    EXPECT_EQ(HotKey::spelled(HotKey::Shortcut::optionCommandR, upper), "OPTION-COMMAND-R");
    EXPECT_EQ(HotKey::fromPreference("nonsense"), HotKey::Shortcut::optionCommandA);
    EXPECT_EQ(HotKey::fromPreference("off"), HotKey::Shortcut::off);
}
