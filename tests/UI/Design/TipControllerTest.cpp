#include "TestSupport.h"

#include "Support/App/Tip.h"
#include "Support/App/TipStore.h"
#include "UI/ViewModels/Design/TipController.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(TipController, CountsOneDisplayAndStaysUntilClosed) {
    TipStore store(test::home());
    TranscriptClickTip tip(&store);
    TipController shown(tip);
    ASSERT_TRUE(shown.isVisible());
    EXPECT_EQ(shown.title(), "Click any line to hear it.");
    shown.appeared();
    shown.appeared();
    EXPECT_EQ(store.displayCount(tip.id()), 1) << "one display however often it comes on screen";
    EXPECT_TRUE(shown.isVisible()) << "on screen until closed";
    EXPECT_FALSE(TipController(tip).isVisible()) << "a later view does not show it again";

    int changes = 0;
    QObject::connect(&shown, &TipController::changed, [&] { ++changes; });
    shown.close();
    shown.close();
    EXPECT_FALSE(shown.isVisible());
    EXPECT_EQ(changes, 1);
}

TEST(TipController, ClosingBeforeItWasCountedStillRetiresIt) {
    TipStore store(test::home());
    FirstRecordingTip tip(&store);
    TipController controller(tip);
    controller.close();
    EXPECT_FALSE(tip.shouldShow());
    EXPECT_FALSE(TipController(tip).isVisible());
}
