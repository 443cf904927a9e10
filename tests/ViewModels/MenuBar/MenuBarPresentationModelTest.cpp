// The tray item's state bound to a real application model: a manual recording from its start to
// its end, as the glyph, the sentence and the announcements follow it.
#include "AppModelHarness.h"
#include "UI/ViewModels/MenuBar/MenuBarPresentation.h"

using namespace corvane;
using namespace corvane::test;

namespace {
// Only the presentation's announcements, apart from the model's own.
struct Spoken : Announcer {
    QStringList texts;
    void post(const Announcement& announcement) override { texts << announcement.text; }
};
class MenuBarPresentationModelTest : public AppModelHarness {
protected:
    Spoken spoken;
};
} // namespace

TEST_F(MenuBarPresentationModelTest, FollowsARecordingAndAnnouncesOnlyItsStartAndEnd) {
    startValidated();
    const auto presentation = MenuBarPresentation::over(*model, clock, clock, &spoken);
    EXPECT_EQ(rawValue(presentation->snapshot().glyph), "listening");
    EXPECT_EQ(presentation->snapshot().accessibilityValue, "Listening for Zoom and Slack");

    // The start waits behind a held capture queue, so the glyph has its turn to show it.
    auto hold = std::make_unique<QueueHold>(internals().capture().queue());
    model->startRecording(std::nullopt, "Standup", "the menu");
    ASSERT_TRUE(processEventsUntil([&] { return presentation->snapshot().glyph == MenuBarGlyph::starting; }));
    hold->release();
    waitForLiveRecording();
    ASSERT_TRUE(
        processEventsUntil([&] { return presentation->snapshot().glyph == MenuBarGlyph::recording; }));
    EXPECT_EQ(presentation->snapshot().clock, "00:00");
    model->stopRecording("stop");
    ASSERT_TRUE(
        processEventsUntil([&] { return presentation->snapshot().glyph == MenuBarGlyph::listening; }));
    waitForSavedOrIdle();
    EXPECT_EQ(spoken.texts, (QStringList{"Recording Standup", "Listening for Zoom and Slack"}));
}
