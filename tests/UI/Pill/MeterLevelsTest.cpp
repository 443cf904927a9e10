// The pill's compact meter and the call detail's wide meter agree on a level: a -20 dBFS tone on
// both lanes, recorded through the simulated sound system, reads 0.6 of the way up on each form
// (the wide bar's width, the compact history's height) and three of five stepped segments.
#include "AppModelHarness.h"
#include "ViewTestSupport.h"

#include "Platform/Simulated/SimulatedDisplaySettings.h"
#include "UI/Design/DisplayOptionsSource.h"
#include "UI/Design/LevelMeter.h"

#include <QImage>

using namespace corvane;
using namespace corvane::test;

namespace {

class MeterLevelsTest : public AppModelHarness {};

bool lit(QRgb pixel) {
    return qGray(pixel) < 100 && qAlpha(pixel) > 200; // the primary colour on the light palette
}

// Lit pixels along the canvas's middle row, and their runs (a stepped meter's lit segments).
struct Row {
    int lit = 0;
    int runs = 0;
};
Row middleRow(const QImage& image) {
    Row row;
    bool inRun = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool on = lit(image.pixel(x, image.height() / 2));
        row.lit += on ? 1 : 0;
        row.runs += on && !inRun ? 1 : 0;
        inRun = on;
    }
    return row;
}

// The height of the lit column at x, from the bottom edge.
int litHeight(const QImage& image, int x) {
    int height = 0;
    for (int y = image.height() - 1; y >= 0 && lit(image.pixel(x, y)); --y)
        ++height;
    return height;
}

QImage canvas(LevelMeter& meter, const char* lane) {
    auto* drawn = meter.findChild<QWidget*>(QString::fromLatin1(lane));
    return drawn ? drawn->grab().toImage() : QImage();
}

} // namespace

TEST_F(MeterLevelsTest, AMinus20DbfsToneReadsTheSameOnThePillsMeterAndTheDetailsMeter) {
    SimulatedDisplaySettings desktop;
    DisplayOptionsSource options(desktop, DisplayOptions{});
    options.makeCurrent();
    setAppearance(Appearance::light);
    startValidated();
    const auto player = audio.addProcess(7000, {"org.example.player"});
    audio.setRunsOutput(player, true);
    model->startRecording(std::nullopt, "Manual", "the menu");
    waitForLiveRecording();

    LevelMeterModel::Services meters{model->levelMonitorHandle(), &preferences, &clock, &clock};
    LevelMeter pill(meters, LevelMeterModel::Form::compact, "Computer", "Computer");
    LevelMeter detail(meters, LevelMeterModel::Form::wide, "Computer", "Computer");
    detail.resize(320, 40);
    pill.show();
    detail.show();
    settle();
    // 0.1 of full scale is -20 dBFS: a buffer of it on each lane every 0.1 s, for two seconds.
    for (int i = 0; i < 20; ++i) {
        const std::int64_t now = clock.hostTimeNanos();
        audio.play(player, SimBuffer::constant({48000, 1}, 4800, {0.1f}, now));
        audio.push(microphone, SimBuffer::constant({16000, 1}, 1600, {0.1f}, now));
        audio.drain();
        tick(0.1);
    }
    for (const Lane lane : {Lane::you, Lane::call}) {
        const LaneState& state = model->levelMonitor().lane(lane);
        EXPECT_NEAR(state.history.back(), 0.6, 1e-6) << "mapped linearly in dB from -50";
        EXPECT_EQ(state.segments, 3);
    }

    // At the poll's own time nothing has decayed yet: the wide bar is 0.6 of its track (and the
    // 2 pt peak mark right after it), the compact history 0.6 of its height.
    for (const char* lane : {"meter-you", "meter-call"}) {
        SCOPED_TRACE(lane);
        const QImage wide = canvas(detail, lane);
        ASSERT_FALSE(wide.isNull());
        EXPECT_NEAR(middleRow(wide).lit, 0.6 * wide.width() + 2, 3);
        const QImage compact = canvas(pill, lane);
        ASSERT_FALSE(compact.isNull());
        const int rightmost = compact.width() - 1; // the newest value's bar
        EXPECT_NEAR(litHeight(compact, rightmost), 0.6 * compact.height(), 1.0);
    }
    EXPECT_FALSE(saveSnapshot(detail, "meters-minus-20-wide").isEmpty());
    EXPECT_FALSE(saveSnapshot(pill, "meters-minus-20-compact").isEmpty());

    // Stepped (reduce motion), both forms light three of their five segments.
    desktop.setReducesMotion(true);
    tick(0.25);
    for (const char* lane : {"meter-you", "meter-call"}) {
        SCOPED_TRACE(lane);
        EXPECT_EQ(middleRow(canvas(detail, lane)).runs, 3);
        EXPECT_EQ(middleRow(canvas(pill, lane)).runs, 3);
    }
    EXPECT_FALSE(saveSnapshot(pill, "meters-minus-20-compact-stepped").isEmpty());
}
