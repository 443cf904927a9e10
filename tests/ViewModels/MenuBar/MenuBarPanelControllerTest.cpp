// The menu-bar panel's controller over a real model and a home of seven calls: the five newest
// listed, the hero following a recording, and a recent row opening the Calls window on its call.
#include "UI/ViewModels/MenuBar/MenuBarPanelController.h"
#include "CallsHomeHarness.h"

using namespace corvane;
using namespace corvane::test;

namespace {
class MenuBarPanelControllerModelTest : public CallsHomeHarness {};
} // namespace

TEST_F(MenuBarPanelControllerModelTest, ItListsTheFiveNewestCallsAndFollowsARecording) {
    startValidated();
    for (int day = 1; day <= 7; ++day)
        writeCall(QStringLiteral("2026-03-0%1-1").arg(day), "done",
                  QStringLiteral("2026-03-0%1T09:30:00Z").arg(day), QStringLiteral("Call %1").arg(day));
    MenuBarPanelController panel(clock, clock);
    panel.follow(*model);
    reload();
    settle();
    ASSERT_EQ(panel.recent().size(), 5);
    EXPECT_EQ(panel.recent().first().title, "Call 7") << "newest first";
    EXPECT_EQ(panel.recent().last().title, "Call 3");
    EXPECT_EQ(panel.heroState(), HeroState::listening);
    EXPECT_EQ(panel.quitTitle(), "Quit Corvane");

    int closes = 0;
    QObject::connect(&panel, &MenuBarPanelController::closeRequested, [&] { ++closes; });
    panel.showCall("2026-03-05-1");
    EXPECT_EQ(model->selectedCallID(), "2026-03-05-1");
    EXPECT_EQ(model->pendingWindow(), AppWindow::calls);
    EXPECT_EQ(closes, 1);

    {
        // Held, so the starting state is always seen before the recorder answers.
        QueueHold hold(internals().capture().queue());
        panel.run(HeroContent::Action::recordEverything);
        settle();
        EXPECT_TRUE(model->recording()) << "Record Everything I Hear starts a manual recording";
        EXPECT_EQ(panel.heroState(), HeroState::starting);
        EXPECT_EQ(panel.quitTitle(), "Stop Recording and Quit");
    }
    waitForLiveRecording();
    settle();
    EXPECT_EQ(panel.heroState(), HeroState::recording);
    panel.run(panel.hero().control);
    settle();
    EXPECT_FALSE(model->recording()) << "Stop stops it";
    waitForSavedOrIdle();
}
