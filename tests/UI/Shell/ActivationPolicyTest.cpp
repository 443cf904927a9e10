// The activation bookkeeping over fake windows and a simulated desktop.
#include "GateTestLog.h"

#include "Platform/Simulated/SimFrontmostApplication.h"
#include "UI/ViewModels/Shell/ActivationPolicy.h"

#include <gtest/gtest.h>

#include <memory>

using namespace corvane;

namespace {
struct Harness {
    SimFrontmostApplication desktop;
    bool active = true;
    bool qa = false;
    int placed = 0;
    std::unique_ptr<ActivationPolicy> policy;

    Harness() {
        ActivationPolicy::Environment environment;
        environment.frontmost = &desktop;
        environment.ownPid = 100;
        environment.applicationIsActive = [this] { return active; };
        environment.qaMode = [this] { return qa; };
        environment.place = [this](QWindow*) { ++placed; };
        policy = std::make_unique<ActivationPolicy>(std::move(environment));
    }
};

const FrontmostWindow browser{7, 200, "Browser"};
} // namespace

TEST(ActivationPolicy, TheLastMainWindowClosingHandsTheFocusBackAndPanelsNeverCount) {
    Harness h;
    h.desktop.front = browser;
    QObject calls, settings, panel;
    h.policy->opened(&calls, "Calls", false);
    h.desktop.front = FrontmostWindow{9, 100, "Calls"}; // ourselves in front now
    h.policy->opened(&settings, "Corvane Settings", false);
    h.policy->opened(&calls, "Calls", false); // shows again: counted once
    h.policy->opened(&panel, "Notice", true);
    h.policy->closed(&panel);
    EXPECT_EQ(h.policy->openCount(), 2);
    EXPECT_EQ(h.placed, 3) << "every main window's showing is placed, panels are not";
    EXPECT_EQ(h.policy->previousApplication(), browser) << "our own window is never remembered";

    h.policy->closed(&calls);
    EXPECT_TRUE(h.policy->isRegular());
    h.policy->closed(&calls); // not open any more
    h.policy->closed(&settings);
    EXPECT_FALSE(h.policy->isRegular());
    EXPECT_EQ(h.desktop.activated, QList<FrontmostWindow>{browser});
    EXPECT_EQ(h.policy->previousApplication(), std::nullopt);
    EXPECT_EQ(test::appLogLines(),
              (QStringList{"INFO activation policy: regular", "INFO window opened: Calls",
                           "INFO window opened: Corvane Settings", "INFO window closed: Calls, 1 still open",
                           "INFO window closed: Corvane Settings, 0 still open",
                           "INFO activation policy: accessory"}));
}

TEST(ActivationPolicy, NobodyIsActivatedWhenTheUserMovedOnOrInQAMode) {
    Harness h;
    h.desktop.front = browser;
    {
        QObject calls;
        h.policy->opened(&calls, "Calls", false);
        h.active = false; // the user switched away before closing
        h.policy->closed(&calls);
    }
    EXPECT_TRUE(h.desktop.activated.isEmpty());
    EXPECT_EQ(h.policy->previousApplication(), std::nullopt) << "forgotten all the same";

    // A window destroyed without a close leaves the count too.
    auto gone = std::make_unique<QObject>();
    h.active = true;
    h.policy->opened(gone.get(), "Calls", false);
    gone.reset();
    EXPECT_EQ(h.policy->openCount(), 0);

    Harness qa;
    qa.qa = true;
    qa.desktop.front = browser;
    QObject window;
    qa.policy->opened(&window, "Calls", false);
    EXPECT_FALSE(qa.policy->isRegular()) << "QA mode never turns regular";
    qa.policy->closed(&window);
    EXPECT_TRUE(qa.desktop.activated.isEmpty());
    EXPECT_EQ(test::appLogLines().filter("activation policy").size(), 4)
        << test::appLogLines().join('\n').toStdString();
}
