// The level meter's model over a monitor on a manual clock: words, symbols, labels and spoken
// values; the drawings' geometry; idle pauses and the stepped schedule; the polling lease.
#include "TestSupport.h"

#include "Platform/Simulated/SimulatedDisplaySettings.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/ManualClock.h"
#include "UI/Design/DisplayOptionsSource.h"
#include "UI/Design/LevelMeter.h"
#include "UI/Design/ProgressCircle.h"

#include <QAccessible>

#include <gtest/gtest.h>

using namespace corvane;
using Form = LevelMeterModel::Form;
using Drawing = LevelMeterModel::Drawing;

namespace {
struct Fixture {
    ManualClock clock;
    std::optional<CaptureSample> sample;
    std::shared_ptr<LevelMonitor> monitor =
        std::make_shared<LevelMonitor>([this] { return sample; }, clock, clock);
    AppPreferences preferences{PreferenceStore::memory()};

    LevelMeterModel::Services services() { return {monitor, &preferences, &clock, &clock}; }

    // A capture running for `elapsed` seconds whose latest buffer had the given levels.
    void poll(double elapsed, float you, float call) {
        const std::int64_t now = clock.hostTimeNanos();
        const auto lane = [&](float level) {
            AudioLaneSample made;
            made.level = level;
            made.peak = level;
            made.startedAt = now - static_cast<std::int64_t>(elapsed * 1e9);
            made.lastBufferAt = now;
            if (level > 0)
                made.lastAudioAt = now;
            return made;
        };
        sample = CaptureSample{"call", lane(you), lane(call), std::nullopt, elapsed};
        monitor->tick();
    }
};
} // namespace

TEST(LevelMeterModel, WordsSymbolsLabelsAndSpokenValues) {
    Fixture f;
    LevelMeterModel wide(f.services(), Form::wide, "Slack", "Slack");
    f.poll(10, 0, 0);
    EXPECT_EQ(wide.lane(Lane::you).word, std::nullopt); // nothing heard yet, under 30 s
    EXPECT_EQ(wide.lane(Lane::you).accessibleValue, "No audio yet");
    EXPECT_EQ(wide.lane(Lane::you).accessibleLabel, "Your microphone level");
    EXPECT_EQ(wide.lane(Lane::call).accessibleLabel, "Slack level");
    EXPECT_EQ(wide.lane(Lane::you).caption, "You");
    EXPECT_EQ(wide.lane(Lane::call).caption, "Slack");
    EXPECT_EQ(wide.lane(Lane::you).symbolName, "mic.fill");
    EXPECT_EQ(wide.lane(Lane::call).symbolName, "speaker.wave.2.fill");
    f.poll(31, 0, 0);
    EXPECT_EQ(wide.lane(Lane::you).word, "Silent");

    f.monitor->supervise(
        {LaneState::Attention::none(), LaneState::Attention::captureError("gone"), true, false});
    EXPECT_EQ(wide.lane(Lane::you).word, "Muted in Slack");
    EXPECT_EQ(wide.lane(Lane::you).symbolName, "mic.slash.fill");
    EXPECT_TRUE(wide.lane(Lane::you).secondaryTone);
    EXPECT_TRUE(wide.lane(Lane::call).inTrouble);
    EXPECT_EQ(wide.lane(Lane::call).word, "Unavailable");
    EXPECT_EQ(wide.lane(Lane::call).symbolName, "speaker.slash.fill");
    EXPECT_EQ(wide.lane(Lane::call).accessibleValue, "Unavailable");

    // Meters off: a word in both forms, "Receiving" while sound arrived in the last 3 s.
    Fixture g;
    LevelMeterModel compact(g.services(), Form::compact, "Zoom", "Zoom");
    g.poll(5, 0.5f, 0);
    EXPECT_EQ(compact.lane(Lane::you).word, std::nullopt); // compact with meters: no words
    g.preferences.setShowLevelMeters(false);
    // The preferences tell their observers on the next turn.
    EXPECT_TRUE(test::processEventsUntil([&] { return compact.drawing() == Drawing::none; }));
    EXPECT_EQ(compact.lane(Lane::you).word, "Receiving");
    EXPECT_EQ(compact.lane(Lane::call).word, "Silent");
    EXPECT_TRUE(compact.lane(Lane::you).accessibleValue.endsWith('%'));
}

TEST(LevelMeterModel, GeometryOfTheBarPeakMarkHistoryBarsAndSegments) {
    LaneState lane;
    const Date at = Date{} + std::chrono::seconds(100);
    lane.sampledAt = at;
    lane.peakHeldAt = at;
    lane.level = 0;
    lane.peakHold = 0.01;
    auto bar = LevelMeterModel::bar(lane, at, 100, 6);
    EXPECT_FALSE(bar.level);
    EXPECT_FALSE(bar.peak);
    lane.level = 0.5;
    lane.peakHold = 1;
    bar = LevelMeterModel::bar(lane, at, 100, 6);
    ASSERT_TRUE(bar.level && bar.peak);
    EXPECT_NEAR(bar.level->width(), 100 * lane.levelAt(at), 1e-9);
    EXPECT_EQ(*bar.peak, QRectF(98, 0, 2, 6)); // w − 2

    std::array<double, LaneState::historyLength> history{};
    history[0] = 0.5;
    history[29] = 0.001;
    const auto bars = LevelMeterModel::historyBars(history, 60, 10);
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars[0], QRectF(1, 5, 1, 5));
    EXPECT_EQ(bars[1], QRectF(59, 9, 1, 1)); // at least 1 high, on the bottom edge

    const auto segments = LevelMeterModel::segments(2, 62, 6);
    ASSERT_EQ(segments.size(), 5);
    EXPECT_EQ(segments[0].rect, QRectF(0, 0, 10, 6));
    EXPECT_EQ(segments[1].rect, QRectF(13, 0, 10, 6)); // 3-px gaps
    EXPECT_EQ(segments[4].rect.right(), 62);
    EXPECT_TRUE(segments[1].lit);
    EXPECT_FALSE(segments[2].lit);
}

TEST(LevelMeterModel, RedrawsPauseWhileIdleResumeOnChangeAndStepFourTimesASecond) {
    Fixture f;
    LevelMeterModel model(f.services(), Form::wide, "Slack", "Slack");
    model.setShown(true);
    EXPECT_FALSE(model.isRedrawing()); // both lanes idle
    f.poll(5, 0.8f, 0.8f);
    EXPECT_TRUE(model.isRedrawing());
    f.clock.advance(1);
    EXPECT_LE(model.frames(), 31); // at most 30 a second
    EXPECT_GE(model.frames(), 29);
    f.sample.reset();
    for (int i = 0; i < 100 && model.isRedrawing(); ++i)
        f.clock.advance(1);
    EXPECT_FALSE(model.isRedrawing()); // faded out: paused
    const int paused = model.frames();
    f.clock.advance(5);
    EXPECT_EQ(model.frames(), paused);
    f.poll(5, 0.8f, 0.8f);
    EXPECT_TRUE(model.isRedrawing());

    Fixture g;
    LevelMeterModel stepped(g.services(), Form::compact, "Slack", "Slack");
    stepped.setReduceMotion(true);
    EXPECT_EQ(stepped.drawing(), Drawing::stepped);
    EXPECT_EQ(stepped.cadence(), MeterCadence::stepped);
    stepped.setShown(true);
    g.clock.advance(LevelMeterModel::untilNextStep(g.clock.now()));
    const int first = stepped.frames();
    EXPECT_EQ(first, 1);
    g.clock.advance(1);
    EXPECT_EQ(stepped.frames(), first + 4);
    EXPECT_NEAR(LevelMeterModel::untilNextStep(dateFromSecondsSince1970(978307200.0 + 10.1)), 0.15, 1e-6);
}

TEST(LevelMeterModel, TheHistoryBarsAreDrawnAsPublishedAndAnimateOnlyToFadeOut) {
    Fixture f;
    LevelMeterModel compact(f.services(), Form::compact, "Slack", "Slack");
    compact.setShown(true);
    f.poll(5, 0.8f, 0.4f);
    const int first = compact.frames();
    EXPECT_GT(first, 0) << "a publish draws the bars";
    EXPECT_FALSE(compact.isRedrawing()) << "no timeline: the bars stand still between polls";
    f.clock.advance(1); // the monitor polls every 0.1 s by itself
    EXPECT_GE(compact.frames() - first, 9);
    EXPECT_LE(compact.frames() - first, 11) << "one frame a poll, not thirty a second";

    f.monitor->collapse();
    EXPECT_TRUE(compact.isRedrawing()) << "fading out moves between polls";
    for (int i = 0; i < 100 && compact.isRedrawing(); ++i)
        f.clock.advance(0.5);
    EXPECT_FALSE(compact.isRedrawing()) << "faded out: drawn as published again";
}

TEST(LevelMeterModel, TheLeaseFollowsShowingTheWindowAndTheCadence) {
    Fixture f;
    {
        LevelMeterModel model(f.services(), Form::wide, "Slack", "Slack");
        EXPECT_EQ(f.monitor->visibleMeters(), 0);
        model.setShown(true);
        EXPECT_EQ(f.monitor->visibleMeters(), 1);
        EXPECT_EQ(f.monitor->smoothMeters(), 1);
        EXPECT_TRUE(f.monitor->isPolling());
        model.setReduceMotion(true); // the cadence moves the hold over
        EXPECT_EQ(f.monitor->visibleMeters(), 1);
        EXPECT_EQ(f.monitor->smoothMeters(), 0);
        model.setWindowVisible(false); // hidden, minimized or covered
        EXPECT_EQ(f.monitor->visibleMeters(), 0);
        EXPECT_FALSE(f.monitor->isPolling());
        model.setWindowVisible(true);
        EXPECT_EQ(f.monitor->cadence(), MeterCadence::stepped);
        EXPECT_TRUE(f.monitor->isPolling());
        model.setShown(false);
        EXPECT_EQ(f.monitor->visibleMeters(), 0);
        model.setShown(true);
    }
    // Released with the model (the lease lets go on the main thread).
    EXPECT_TRUE(test::processEventsUntil([&] { return f.monitor->visibleMeters() == 0; }));
}

TEST(LevelMeter, EachLaneRowIsOneElementWithItsLabelAndValue) {
    Fixture f;
    f.monitor->supervise({LaneState::Attention::none(),
                          LaneState::Attention::captureError("The call audio track could not be started."),
                          false, false});
    LevelMeter meter(f.services(), Form::wide, "Slack", "Slack");
    meter.show();
    EXPECT_TRUE(test::processEventsUntil([&] { return f.monitor->visibleMeters() == 1; }));
    QAccessibleInterface* you = QAccessible::queryAccessibleInterface(meter.row(Lane::you));
    QAccessibleInterface* call = QAccessible::queryAccessibleInterface(meter.row(Lane::call));
    ASSERT_TRUE(you && call);
    EXPECT_EQ(you->text(QAccessible::Name), "Your microphone level");
    EXPECT_EQ(you->text(QAccessible::Description), "No audio yet");
    EXPECT_EQ(call->text(QAccessible::Name), "Slack level");
    EXPECT_EQ(call->text(QAccessible::Description), "Unavailable");
    EXPECT_EQ(meter.word(Lane::call), "Unavailable");
    meter.hide();
    EXPECT_EQ(f.monitor->visibleMeters(), 0);
}

// Most polls change only a lane's level, and the words are then left alone; every change of what
// they say still reaches them: heard, gone quiet, muted, in trouble, the meters switched on again.
TEST(LevelMeter, TheWordsFollowEachChangeOfWhatTheySay) {
    Fixture f;
    f.preferences.setShowLevelMeters(false);
    LevelMeter meter(f.services(), Form::wide, "Slack", "Slack");
    meter.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return f.monitor->visibleMeters() == 1; }));
    f.poll(1, 0.5f, 0.4f);
    EXPECT_EQ(meter.word(Lane::you), "Receiving");
    f.clock.advance(0.25);
    f.poll(1.25, 0.2f, 0.1f);
    EXPECT_EQ(meter.word(Lane::you), "Receiving");
    for (int i = 0; i < 16; ++i) {
        f.clock.advance(0.25);
        f.poll(1.5 + 0.25 * i, 0, 0.3f);
    }
    EXPECT_EQ(meter.word(Lane::you), "Silent");
    EXPECT_EQ(meter.word(Lane::call), "Receiving");
    f.monitor->supervise({LaneState::Attention::none(), LaneState::Attention::none(), true, false});
    EXPECT_EQ(meter.word(Lane::you), "Muted in Slack");
    f.monitor->supervise(
        {LaneState::Attention::none(), LaneState::Attention::captureError("gone"), true, false});
    EXPECT_EQ(meter.word(Lane::call), "Unavailable");
    f.preferences.setShowLevelMeters(true);
    ASSERT_TRUE(test::processEventsUntil([&] { return meter.model().showsMeters(); }));
    EXPECT_EQ(meter.word(Lane::call), "Unavailable");
    EXPECT_EQ(meter.word(Lane::you), "Muted in Slack");
    // With the meters drawn a lane that hears, or has not heard anything yet, has no word.
    f.monitor->supervise({LaneState::Attention::none(), LaneState::Attention::none(), false, false});
    EXPECT_EQ(meter.word(Lane::you), "");
    EXPECT_EQ(meter.word(Lane::call), "");
}

// The desktop's reduce motion turned on while a meter shows: the meter steps four times a second
// and holds the monitor at the stepped cadence, without being built again; turned off, it goes
// back to the smooth form. A spinner stops and turns again the same way.
TEST(LevelMeter, FollowsTheDesktopsReduceMotionWhileItShows) {
    SimulatedDisplaySettings desktop;
    DisplayOptionsSource source(desktop, DisplayOptions{});
    source.makeCurrent();
    Fixture f;
    for (const Form form : {Form::compact, Form::wide}) {
        SCOPED_TRACE(form == Form::compact ? "compact" : "wide");
        LevelMeter meter(f.services(), form, "Slack", "Slack");
        meter.show();
        ASSERT_TRUE(test::processEventsUntil([&] { return f.monitor->visibleMeters() == 1; }));
        f.poll(5, 0.1f, 0.1f);
        EXPECT_EQ(meter.model().drawing(), form == Form::compact ? Drawing::history : Drawing::bar);
        EXPECT_EQ(f.monitor->cadence(), MeterCadence::smooth);

        desktop.setReducesMotion(true);
        EXPECT_EQ(meter.model().drawing(), Drawing::stepped);
        EXPECT_EQ(f.monitor->cadence(), MeterCadence::stepped);
        EXPECT_EQ(f.monitor->visibleMeters(), 1) << "the hold moved over, not added";
        f.clock.advance(LevelMeterModel::untilNextStep(f.clock.now()));
        const int first = meter.model().frames();
        f.clock.advance(1);
        EXPECT_EQ(meter.model().frames(), first + 4) << "four steps a second";

        desktop.setReducesMotion(false);
        EXPECT_NE(meter.model().drawing(), Drawing::stepped);
        EXPECT_EQ(f.monitor->cadence(), MeterCadence::smooth);
        meter.hide();
    }

    ProgressCircle spinner(ControlSize::small);
    spinner.show();
    EXPECT_TRUE(spinner.isSpinning());
    desktop.setReducesMotion(true);
    EXPECT_FALSE(spinner.isSpinning());
    desktop.setReducesMotion(false);
    EXPECT_TRUE(spinner.isSpinning());
}
