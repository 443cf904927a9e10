// The status badge's word, emphasis, symbol and tooltip; the recording clock on a manual clock;
// the processing steps' current step, indicators, stage line and accessible values.
#include "TestSupport.h"
#include "UI/ManualMotion.h"

#include "Support/Foundation/ManualClock.h"
#include "UI/Design/ProcessingSteps.h"
#include "UI/Design/RecordingClock.h"
#include "UI/Design/StatusView.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Panels/MotionEffect.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace corvane;
using Mark = StatusViewModel::Mark;
using Step = ProcessingStepsModel::Step;
using Indicator = ProcessingStepsModel::Indicator;

TEST(StatusViewModel, WordsEmphasisMarksAndTooltipByActivityAndStatus) {
    struct Case {
        CallStatus status;
        CallActivity activity;
        std::optional<QString> stage;
        bool shown;
        QString word;
        bool emphasized;
        Mark mark;
    };
    const Case cases[] = {
        {CallStatus::recording, CallActivity::LiveRecording{}, std::nullopt, true, "Recording", true,
         Mark::recording},
        {CallStatus::recording, CallActivity::RecordingWithoutControls{true}, std::nullopt, true, "Recording",
         true, Mark::recording},
        {CallStatus::transcribing, CallActivity::Processing{}, QString("Transcribing the call"), true,
         "Transcribing the call", false, Mark::spinner},
        {CallStatus::transcribing, CallActivity::Processing{}, std::nullopt, true, "Transcribing", false,
         Mark::spinner},
        {CallStatus::recorded, CallActivity::Waiting{}, QString("Ignored under a label"), true,
         "Waiting for setup", false, Mark::waiting},
        {CallStatus::recorded, CallActivity::CheckingOwnership{}, std::nullopt, true,
         "Checking recording ownership", false, Mark::checkingOwnership},
        {CallStatus::recorded, CallActivity::NotFinished{}, std::nullopt, true, "Not finished", false,
         Mark::notFinished},
        {CallStatus::failed, CallActivity::Settled{}, std::nullopt, true, "Failed", true, Mark::attention},
        {CallStatus::done, CallActivity::Settled{}, std::nullopt, false, "Done", false, Mark::none},
        {CallStatus::recorded, CallActivity::Settled{}, std::nullopt, true, "Queued", false, Mark::none},
    };
    for (const auto& c : cases) {
        const auto badge = StatusViewModel::badge(c.status, c.activity, c.stage);
        SCOPED_TRACE(c.word.toStdString());
        EXPECT_EQ(badge.shown, c.shown);
        EXPECT_EQ(badge.word, c.word);
        EXPECT_EQ(badge.emphasized, c.emphasized);
        EXPECT_EQ(badge.mark, c.mark);
    }
    EXPECT_EQ(StatusViewModel::badge(CallStatus::recording, CallActivity::RecordingWithoutControls{true}, {})
                  .tooltip,
              "Recorded by another copy of Corvane");
    EXPECT_EQ(StatusViewModel::badge(CallStatus::recording, CallActivity::RecordingWithoutControls{false}, {})
                  .tooltip,
              "");
}

TEST(StatusView, DrawsWhatItsModelSaysAndIsReadAsStatus) {
    test::ManualMotion motion;
    StatusView view;
    view.set(CallStatus::failed, CallActivity::Settled{});
    EXPECT_EQ(view.wordText(), "Failed");
    EXPECT_EQ(view.mark()->metaObject()->className(), std::string("corvane::AttentionSymbol"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Status");
    EXPECT_EQ(accessible->text(QAccessible::Description), "Failed");
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* placed = new StatusView; // set before it is placed, as lists do
    placed->set(CallStatus::recording, CallActivity::LiveRecording{});
    row->addWidget(placed);
    window.setPalette(QPalette(Qt::darkGray));
    window.show();
    QCoreApplication::processEvents();
    ASSERT_NE(placed->mark(), nullptr);
    EXPECT_TRUE(placed->mark()->isVisible());
    placed->set(CallStatus::failed, CallActivity::Settled{}); // a new mark while shown
    QCoreApplication::processEvents();
    EXPECT_TRUE(placed->mark()->isVisible());

    view.set(CallStatus::done, CallActivity::Settled{});
    EXPECT_EQ(view.mark(), nullptr);
    motion.settle();
    EXPECT_TRUE(view.isHidden()) << "once it has faded out";
}

TEST(RecordingClock, TicksOnceASecondFromItsStart) {
    ManualClock clock;
    RecordingClock recording(addingSeconds(clock.now(), -(59 * 60 + 59)), clock, clock);
    EXPECT_EQ(recording.text(), "59:59");
    QStringList seen;
    QObject::connect(&recording, &RecordingClock::textChanged,
                     [&](const QString& text) { seen.append(text); });
    clock.advance(1);
    EXPECT_EQ(recording.text(), "1:00:00");
    EXPECT_EQ(RecordingClock::text(addingSeconds(clock.now(), 30), clock.now()), "00:00");
    EXPECT_EQ(seen, QStringList{"1:00:00"});
}

TEST(ProcessingStepsModel, CurrentStepIndicatorsAndValues) {
    const auto stage = [](const char* label) {
        return std::optional(
            LiveStage{QString::fromUtf8(label), Date{}, LiveStage::Indicator::indeterminate, {}});
    };
    EXPECT_EQ(ProcessingStepsModel::current(CallStatus::transcribing, std::nullopt), Step::transcribing);
    EXPECT_EQ(ProcessingStepsModel::current(CallStatus::summarizing, std::nullopt), Step::writingNotes);
    EXPECT_EQ(ProcessingStepsModel::current(CallStatus::summarizing, stage("Transcribing the call")),
              Step::transcribing);
    EXPECT_EQ(ProcessingStepsModel::current(CallStatus::transcribing, stage("Archiving audio")),
              Step::writingNotes);
    EXPECT_EQ(
        ProcessingStepsModel::current(CallStatus::transcribing, stage("Writing notes and action items")),
        Step::writingNotes);
    EXPECT_EQ(ProcessingStepsModel::current(CallStatus::summarizing, stage("Transcribing your side")),
              Step::transcribing);
    EXPECT_EQ(ProcessingStepsModel::current(CallStatus::summarizing, stage("Loading model")),
              Step::writingNotes);

    EXPECT_EQ(ProcessingStepsModel::indicator(Step::recorded, Step::transcribing, {}), Indicator::done);
    EXPECT_EQ(ProcessingStepsModel::indicator(Step::transcribing, Step::transcribing, {}),
              Indicator::spinner);
    EXPECT_EQ(ProcessingStepsModel::indicator(Step::writingNotes, Step::transcribing, {}),
              Indicator::waiting);
    auto determinate = stage("Transcribing the call");
    determinate->indicator = LiveStage::Indicator::determinate;
    for (const auto& [value, shown] : {std::pair{std::optional(0.4), std::optional(0.4)},
                                       {std::optional(1.7), std::optional(1.0)},
                                       {std::optional(-3.0), std::optional(0.0)},
                                       {std::optional(std::nan("")), std::optional<double>()},
                                       {std::optional(INFINITY), std::optional<double>()},
                                       {std::optional<double>(), std::optional<double>()}}) {
        determinate->fraction = value;
        EXPECT_EQ(ProcessingStepsModel::fraction(determinate), shown);
    }

    EXPECT_EQ(ProcessingStepsModel::accessibleValue(Step::recorded, Step::transcribing, {}), "Complete");
    EXPECT_EQ(ProcessingStepsModel::accessibleValue(Step::transcribing, Step::transcribing, {}),
              "In progress");
    EXPECT_EQ(ProcessingStepsModel::accessibleValue(Step::transcribing, Step::transcribing,
                                                    stage("Transcribing the call")),
              "In progress · Transcribing the call");
    EXPECT_EQ(ProcessingStepsModel::accessibleValue(Step::writingNotes, Step::transcribing, {}), "Waiting");
}

TEST(ProcessingSteps, TheStageLineShowsTheStagesClockAndAdvancesEachSecond) {
    ManualClock clock;
    ProcessingSteps steps(clock, clock);
    steps.set(CallStatus::transcribing, LiveStage{"Transcribing the call",
                                                  addingSeconds(clock.now(), -75),
                                                  LiveStage::Indicator::indeterminate,
                                                  {}});
    EXPECT_EQ(steps.stageLineText(), "Transcribing the call · 01:15 elapsed");
    clock.advance(1);
    EXPECT_EQ(steps.stageLineText(), "Transcribing the call · 01:16 elapsed");
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(steps.row(Step::transcribing));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Name), "Transcribing");
    EXPECT_EQ(row->text(QAccessible::Description), "In progress · Transcribing the call");

    steps.set(CallStatus::transcribing, std::nullopt);
    EXPECT_EQ(steps.stageLineText(), "");
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(steps.row(Step::writingNotes))->text(QAccessible::Description),
        "Waiting");
}

// The shared views' own moves on a manual clock, each in its full and its reduced form: the
// badge's word cross-fades and its symbol is replaced; the clock rolls only the digits that
// changed; a step that moves on replaces its indicator and its new stage fades in 0.08 s later.
TEST(StatusAndSteps, ChangesMoveWithTheStatesMotionOrAtOnceUnderReducedMotion) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        test::ManualMotion motion;
        motion.desktop.setReducesMotion(reduce);
        QWidget window;
        auto* row = new QVBoxLayout(&window);
        auto* badge = new StatusView;
        badge->set(CallStatus::transcribing, CallActivity::Processing{});
        row->addWidget(badge);
        auto* clock = new RecordingClock(addingSeconds(motion.clock.now(), -59), motion.clock, motion.clock);
        row->addWidget(clock);
        auto* steps = new ProcessingSteps(motion.clock, motion.clock);
        steps->set(CallStatus::transcribing, std::nullopt);
        row->addWidget(steps);
        window.show();
        QCoreApplication::processEvents();

        badge->set(CallStatus::failed, CallActivity::Settled{});
        const MotionEffect* word = MotionEffect::find(badge->findChild<QLabel*>());
        ASSERT_NE(word, nullptr);
        EXPECT_TRUE(word->hasLeaving()) << "the old word fades out under the new one";
        EXPECT_EQ(word->combined().opacity, 0);
        const MotionEffect* mark = MotionEffect::find(badge->mark());
        ASSERT_NE(mark, nullptr);
        EXPECT_TRUE(mark->hasLeaving()) << "the spinner gives way to the attention mark";
        motion.clock.advance(0.05);
        EXPECT_EQ(mark->look(MotionEffect::Layer::replacement).scale == 1, reduce)
            << "the new mark grows into place, or only fades under reduced motion";

        motion.clock.advance(1 - 0.05);
        EXPECT_EQ(clock->text(), "01:00");
        EXPECT_EQ(motion.player.isRunning(clock, "numericText"), !reduce) << "the digits roll";
        if (!reduce) {
            motion.clock.advance(Motion::state.duration() - TransitionPlayer::frameInterval);
            EXPECT_TRUE(motion.player.isRunning(clock, "numericText")) << "as long as the state's spring";
        }

        steps->set(CallStatus::summarizing, LiveStage{"Writing notes and action items",
                                                      motion.clock.now(),
                                                      LiveStage::Indicator::indeterminate,
                                                      {}});
        const MotionEffect* check =
            MotionEffect::find(steps->row(Step::transcribing)->findChild<SymbolImage*>());
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->hasLeaving()) << "the spinner gives way to the check mark";
        QLabel* stage = steps->findChild<QLabel*>("stageLine");
        ASSERT_NE(stage, nullptr);
        motion.clock.advance(0.07);
        if (reduce)
            EXPECT_GT(MotionEffect::of(stage)->combined().opacity, 0) << "at once under reduced motion";
        else
            EXPECT_EQ(MotionEffect::of(stage)->combined().opacity, 0) << "the stage waits 0.08 s";
        motion.clock.advance(0.03);
        EXPECT_GT(MotionEffect::of(stage)->combined().opacity, 0);
        motion.settle();
        EXPECT_EQ(MotionEffect::of(stage)->combined(), TransitionLook{});
        EXPECT_EQ(MotionEffect::of(badge->mark())->combined(), TransitionLook{});
        EXPECT_FALSE(motion.player.isTicking());
    }
}
