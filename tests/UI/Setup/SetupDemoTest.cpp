// The setup demo's stage drawn offscreen on a manual clock: which surfaces each phase shows, its
// sizes at the text scales, the replay, the QA hold, the still stage under reduced motion and
// what a screen reader reads of it, with a PNG of each phase.
#include "UI/Setup/SetupDemo.h"

#include "UI/ManualMotion.h"
#include "ViewTestSupport.h"

#include "Platform/Simulated/SimulatedDisplaySettings.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/ManualClock.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/Design/RecordingClock.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Panels/MotionEffect.h"
#include "UI/Setup/DemoPill.h"
#include "UI/Setup/DemoPrompt.h"
#include "UI/Setup/DemoSummary.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {
using Phase = SetupDemoTimeline::Phase;

// The demo under a text scale root in a window of its own, on a manual clock.
struct Stage {
    ManualMotion manual;
    ManualClock& clock = manual.clock;
    AppPreferences preferences{PreferenceStore::memory()};
    SimulatedDisplaySettings& desktop = manual.desktop;
    MotionPolicy& motion = manual.policy;
    QStringList log;
    std::unique_ptr<QWidget> window;
    SetupDemo* demo = nullptr;

    explicit Stage(double textScale = 1.0, std::optional<QString> held = std::nullopt, bool reduce = false) {
        desktop.setReducesMotion(reduce);
        preferences.setTextScale(textScale);
        window = std::make_unique<QWidget>();
        new TextScaleRoot(window.get(), preferences, std::nullopt);
        auto* layout = new QVBoxLayout(window.get());
        demo = new SetupDemo(
            {&clock, &clock, &motion, std::move(held), [this](const QString& line) { log << line; }});
        layout->addWidget(demo);
        window->show();
        settle();
    }
    static void settle() { ViewHarness<QWidget>::settle(); }
    void advance(double seconds) {
        clock.advance(seconds);
        settle();
    }
    template <class W> QList<W*> shown() {
        QList<W*> found;
        for (W* w : demo->layoutStage()->findChildren<W*>())
            if (w->isVisibleTo(demo->layoutStage()))
                found << w;
        return found;
    }
    QStringList texts() {
        QStringList all;
        for (QLabel* label : shown<QLabel>())
            all << label->text();
        return all;
    }
    QString snapshot(const QString& name) {
        settle();
        return saveSnapshot(*demo, name);
    }
};
} // namespace

TEST(SetupDemo, EachPhaseShowsItsSurfacesOnTheStage) {
    Stage s;
    EXPECT_EQ(s.demo->size(), QSize(480, 200));
    EXPECT_EQ(s.demo->layoutStage()->size(), QSize(600, 250)) << "laid out 25 % larger";
    struct Step {
        double at;
        Phase phase;
        int prompts, pills, summaries;
        QStringList texts;
        const char* png;
    };
    const Step steps[] = {
        {0, Phase::prompt, 1, 0, 0, {"Take notes for this call?"}, "setup-demo-prompt"},
        {1.5, Phase::handoff, 0, 0, 0, {}, nullptr},
        {1.65, Phase::recording, 0, 1, 0, {"Let them know", "00:00"}, "setup-demo-recording"},
        {4.0, Phase::stopped, 0, 1, 0, {}, nullptr},
        {4.15, Phase::saved, 0, 1, 0, {"Writing notes…"}, "setup-demo-saved"},
        {4.5, Phase::summary, 0, 1, 1, {"Writing notes…", DemoSummary::decision()}, "setup-demo-summary"},
    };
    double now = 0;
    for (const Step& step : steps) {
        s.advance(step.at - now + 1e-6);
        now = step.at + 1e-6;
        ASSERT_EQ(s.demo->timeline().phase(), step.phase) << step.at;
        EXPECT_EQ(s.shown<DemoPrompt>().size(), step.prompts) << step.at;
        EXPECT_EQ(s.shown<DemoPill>().size(), step.pills) << step.at;
        EXPECT_EQ(s.shown<DemoSummary>().size(), step.summaries) << step.at;
        for (const QString& text : step.texts)
            EXPECT_TRUE(s.texts().contains(text)) << step.at << " " << text.toStdString() << "\n"
                                                  << s.texts().join(" | ").toStdString();
        if (step.phase == Phase::stopped) {
            EXPECT_FALSE(s.texts().contains("Let them know")) << "the consent row leaves";
        }
        if (step.png) {
            // Once what arrived has come in.
            s.advance(0.3);
            now += 0.3;
            s.snapshot(step.png);
        }
    }
    EXPECT_TRUE(s.texts().contains("Oriel runs the load test on staging tomorrow morning."));

    // A click starts again from the empty stage.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), QPointF(100, 100), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.demo, &press);
    s.settle();
    EXPECT_EQ(s.demo->timeline().phase(), Phase::prompt);
    EXPECT_EQ(s.demo->timeline().savedBounces(), 0);
    EXPECT_EQ(s.shown<DemoSummary>().size(), 0);
}

TEST(SetupDemo, TheStageIsOneButtonThatPlaysAgain) {
    Stage s;
    s.advance(2.5);
    QAccessibleInterface* stage = QAccessible::queryAccessibleInterface(s.demo);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->role(), QAccessible::Button);
    EXPECT_EQ(stage->text(QAccessible::Name), "Demo of a call being recorded and summarized");
    EXPECT_EQ(stage->childCount(), 0) << "its surfaces are not read";
    QAccessibleActionInterface* actions = stage->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList{"Play again"});
    actions->doAction("Play again");
    s.settle();
    EXPECT_EQ(s.demo->timeline().phase(), Phase::prompt);
}

TEST(SetupDemo, AtTheLargestScaleTheSurfacesKeepTheirProportions) {
    Stage s(2.0);
    s.window->resize(1000, 440);
    s.settle();
    EXPECT_EQ(s.demo->size(), QSize(960, 400));
    EXPECT_EQ(s.demo->fit(), 1.0);
    EXPECT_EQ(s.demo->layoutStage()->size(), QSize(1200, 500));
    // A narrower window draws the whole stage smaller, in its proportions.
    s.window->resize(620, 440);
    s.settle();
    EXPECT_LT(s.demo->width(), 620);
    EXPECT_NEAR(s.demo->heightForWidth(s.demo->width()), s.demo->width() * 200.0 / 480, 1);
    EXPECT_NEAR(s.demo->fit(), s.demo->width() / 960.0, 0.01);
    EXPECT_EQ(s.demo->layoutStage()->size(), QSize(1200, 500)) << "laid out as before";
    s.snapshot("setup-demo-narrow-largest");
    s.window->resize(1000, 440);
    s.settle();
    ASSERT_EQ(s.shown<DemoPrompt>().size(), 1);
    EXPECT_EQ(s.shown<DemoPrompt>()[0]->sizeHint().width(), 680);
    s.advance(0.5);
    s.snapshot("setup-demo-prompt-largest");
    s.advance(1.2);
    ASSERT_EQ(s.shown<DemoPill>().size(), 1);
    EXPECT_EQ(s.shown<DemoPill>()[0]->sizeHint().width(), 480);
    s.advance(0.25);
    s.snapshot("setup-demo-recording-largest");
}

TEST(SetupDemo, AHeldPhaseShowsAtOnceWithATwelveSecondClock) {
    Stage s(1.0, QStringLiteral("recording"));
    EXPECT_EQ(s.log, QStringList{"qa hooks: holding the setup demo at recording"});
    EXPECT_EQ(s.demo->timeline().phase(), Phase::recording);
    const auto clocks = s.shown<RecordingClock>();
    ASSERT_EQ(clocks.size(), 1);
    EXPECT_EQ(clocks[0]->text(), "00:12");
    EXPECT_TRUE(s.texts().contains("Let them know"));
    EXPECT_TRUE(s.demo->timeline().track().sample().has_value()) << "the meters move";
    s.advance(10);
    EXPECT_EQ(s.demo->timeline().phase(), Phase::recording) << "held";
    s.snapshot("setup-demo-held-recording");

    Stage ignored(1.0, QStringLiteral(" summary"));
    EXPECT_TRUE(ignored.log.isEmpty());
    EXPECT_EQ(ignored.demo->timeline().phase(), Phase::prompt);
}

TEST(SetupDemo, ReducedMotionShowsTheStillStageAndStopsARun) {
    Stage still(1.0, QStringLiteral("recording"), true);
    EXPECT_TRUE(still.demo->showsStillStage());
    EXPECT_TRUE(still.log.isEmpty()) << "no hold under reduced motion";
    EXPECT_EQ(still.shown<DemoPrompt>().size(), 1);
    EXPECT_EQ(still.shown<DemoPill>().size(), 1);
    EXPECT_EQ(still.shown<DemoSummary>().size(), 1);
    QAccessibleInterface* stage = QAccessible::queryAccessibleInterface(still.demo);
    EXPECT_EQ(stage->role(), QAccessible::StaticText);
    EXPECT_TRUE(stage->actionInterface()->actionNames().isEmpty());
    still.snapshot("setup-demo-still");

    Stage running;
    running.advance(2.5);
    ASSERT_TRUE(running.demo->timeline().track().sample().has_value());
    running.desktop.setReducesMotion(true);
    running.settle();
    EXPECT_TRUE(running.demo->showsStillStage());
    EXPECT_FALSE(running.demo->timeline().track().sample().has_value()) << "the run stopped";
    running.advance(5);
    EXPECT_EQ(running.demo->timeline().phase(), Phase::recording) << "nothing moves on";
    running.desktop.setReducesMotion(false);
    running.settle();
    EXPECT_EQ(running.demo->timeline().phase(), Phase::prompt) << "a new run from the reset";
}

TEST(SetupDemo, SurfacesArriveOnTheInjectedClockAndAHeldPhaseShowsAtOnce) {
    Stage s;
    ASSERT_EQ(s.shown<DemoPrompt>().size(), 1);
    const DemoPrompt* prompt = s.shown<DemoPrompt>()[0];
    EXPECT_EQ(s.demo->arrival(prompt), 0.0) << "it has only begun to arrive";
    s.advance(0.1);
    EXPECT_GT(s.demo->arrival(prompt), 0.0);
    EXPECT_LT(s.demo->arrival(prompt), 1.0);
    s.advance(1.0);
    EXPECT_EQ(s.demo->arrival(prompt), 1.0);

    // It leaves as a fading picture; the pill then rises into place.
    s.advance(0.4 + 1e-6);
    ASSERT_EQ(s.demo->timeline().phase(), Phase::handoff);
    EXPECT_TRUE(s.demo->showsLeavingPrompt());
    s.advance(0.15);
    ASSERT_EQ(s.demo->timeline().phase(), Phase::recording);
    EXPECT_LT(s.demo->arrival(s.shown<DemoPill>()[0]), 1.0);
    s.advance(0.3);
    EXPECT_FALSE(s.demo->showsLeavingPrompt());

    // The saved glyph bounces once, up and back.
    s.advance(2.35 + 1e-6);
    ASSERT_EQ(s.demo->timeline().savedBounces(), 1);
    s.advance(0.05);
    EXPECT_GT(s.demo->glyphBounce(), 0.0);
    s.advance(0.05);
    ASSERT_EQ(s.demo->timeline().phase(), Phase::saved);
    EXPECT_GT(s.demo->glyphBounce(), 0.0);
    s.snapshot("setup-demo-bounce");

    // The summary's lines come one after another.
    s.advance(0.1 + 1e-6);
    ASSERT_EQ(s.demo->timeline().phase(), Phase::summary);
    const auto lines = s.shown<DemoSummary>()[0]->lines();
    ASSERT_EQ(lines.size(), 3);
    s.advance(0.05);
    EXPECT_GT(s.demo->glyphBounce(), 0.0) << "the bounce goes on into the summary";
    EXPECT_GT(s.demo->arrival(lines[0]), s.demo->arrival(lines[1]));
    EXPECT_GT(s.demo->arrival(lines[1]), s.demo->arrival(lines[2]));
    s.advance(2);
    EXPECT_EQ(s.demo->arrival(lines[2]), 1.0);
    EXPECT_EQ(s.demo->glyphBounce(), 0.0);

    Stage held(1.0, QStringLiteral("summary"));
    ASSERT_EQ(held.shown<DemoSummary>().size(), 1);
    EXPECT_EQ(held.demo->arrival(held.shown<DemoSummary>()[0]->lines()[0]), 1.0);
    EXPECT_EQ(held.demo->arrival(held.shown<DemoPill>()[0]), 1.0);
}

// As the recording stops the consent row fades out first; only 0.15 s later does the record glyph
// give way to the check mark, down and up, while the rest of the pill stays in place.
TEST(SetupDemo, TheConsentRowFadesBeforeTheGlyphIsReplaced) {
    Stage s;
    s.advance(4.0 + 1e-6);
    ASSERT_EQ(s.demo->timeline().phase(), Phase::stopped);
    const auto leaving = [&] {
        QList<QWidget*> found;
        for (QWidget* child : s.demo->layoutStage()->findChildren<QWidget*>())
            if (child->property("corvane.leavingPicture").toBool() && s.manual.player.running(child) > 0)
                found << child;
        return found;
    };
    ASSERT_EQ(leaving().size(), 1) << "the consent row fades where it stood";
    const MotionEffect* consent = MotionEffect::find(leaving()[0]);
    ASSERT_NE(consent, nullptr);
    auto* glyph = s.demo->layoutStage()->findChild<SymbolImage*>("pillGlyph");
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->symbol().name, "record.circle.fill") << "not yet replaced";
    EXPECT_EQ(MotionEffect::find(glyph), nullptr);
    s.clock.advance(0.15);
    s.settle();
    ASSERT_EQ(s.demo->timeline().phase(), Phase::saved);
    glyph = s.demo->layoutStage()->findChild<SymbolImage*>("pillGlyph");
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->symbol().name, "checkmark.circle.fill");
    const MotionEffect* replaced = MotionEffect::find(glyph);
    ASSERT_NE(replaced, nullptr);
    EXPECT_TRUE(replaced->hasLeaving()) << "the record glyph gives way";
    s.clock.advance(0.05);
    EXPECT_GT(replaced->leavingLook().offset.y(), 0) << "down";
    EXPECT_GT(replaced->look(MotionEffect::Layer::replacement).offset.y(), 0) << "and up from below";
    s.manual.settle();
    EXPECT_FALSE(replaced->hasLeaving());
}
