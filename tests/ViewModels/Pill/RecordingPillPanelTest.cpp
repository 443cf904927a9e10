// The recording pill's panel over a fake host: when it is built, entered, reused and torn down,
// where it is placed and what of its moves is remembered.
#include "AppModelHarness.h"
#include "UI/ViewModels/Panels/FloatingPanels.h"
#include "UI/ViewModels/Pill/RecordingPillController.h"

using namespace corvane;
using namespace corvane::test;

namespace {

class FakePillHost : public RecordingPillHost {
public:
    struct Panel {
        QRectF frame;
        std::optional<QString> screen;
        bool entered = false;
        bool orderedOut = false;
        bool leaving = false;
        std::function<void()> done;
    };

    int build(RecordingPillController&) override {
        const int id = next++;
        panels[id].frame = QRectF(1164, 16, 260, 44);
        panels[id].screen = screen;
        return id;
    }
    void orderOut(int id) override { panels[id].orderedOut = true; }
    QRectF contentFrame(int id) const override { return panels.at(id).frame; }
    std::optional<QString> screenName(int id) const override { return panels.at(id).screen; }
    void moveTo(int id, QPointF origin) override {
        panels[id].frame.moveTo(origin);
        moves << origin;
    }
    QRectF clamp(int id, double) override { return panels[id].frame; }
    void resize(int id, double, std::function<void(QRectF)> alongside) override {
        ++resizes;
        panels[id].frame.setWidth(panels[id].frame.width() + 10);
        if (alongside)
            alongside(panels[id].frame);
    }
    void enter(int id) override { panels[id].entered = true; }
    void leave(int id, std::function<void()> done) override {
        panels[id].leaving = true;
        panels[id].done = std::move(done);
    }

    std::map<int, Panel> panels;
    std::optional<QString> screen = QStringLiteral("HDMI-1");
    QList<QPointF> moves;
    int resizes = 0;
    int next = 1;
};

class RecordingPillPanelTest : public AppModelHarness {
protected:
    void SetUp() override {
        AppModelHarness::SetUp();
        registry.repositionNotice = [this](bool animated) {
            ++repositions;
            animatedRepositions.append(animated);
        };
        withServices = [this](AppModel::Services& services) { services.pill = pill.get(); };
        RecordingPillController::Services services;
        services.timers = &clock;
        services.clock = &clock;
        services.host = &host;
        services.panels = &registry;
        services.leavingNotices = [this] { return leaving; };
        pill = std::make_unique<RecordingPillController>(std::move(services));
    }
    void TearDown() override {
        AppModelHarness::TearDown();
        pill.reset();
    }
    std::optional<QRectF> occupant() const {
        const auto found = registry.occupantFrames.find(FloatingPanels::Occupant::pill);
        return found == registry.occupantFrames.end() ? std::nullopt : std::optional(found->second);
    }

    FakePillHost host;
    FloatingPanels registry;
    int repositions = 0;
    QList<bool> animatedRepositions;
    RecordingPillController::LeavingNotices leaving;
    std::unique_ptr<RecordingPillController> pill;
};

} // namespace

TEST_F(RecordingPillPanelTest, APillIsReusedWhileShowingReplacedWhileLeavingAndNotBuiltWithTheIndicatorOff) {
    startValidated();
    pill->show(*model);
    ASSERT_EQ(pill->panel(), 1);
    EXPECT_TRUE(host.panels[1].entered) << "no notice is leaving: it enters at once";
    EXPECT_EQ(occupant(), host.panels[1].frame) << "the notices keep clear of it";
    EXPECT_GE(repositions, 1);
    EXPECT_TRUE(animatedRepositions.last()) << "presenting moves the notices with an animation";

    pill->show(*model);
    EXPECT_EQ(host.panels.size(), 1u) << "a showing pill serves the next recording";

    pill->hide();
    EXPECT_TRUE(host.panels[1].leaving);
    EXPECT_FALSE(occupant()) << "the notices move into the freed space";
    pill->show(*model);
    EXPECT_TRUE(host.panels[1].orderedOut) << "the leaving pill goes at once";
    ASSERT_EQ(pill->panel(), 2);
    EXPECT_TRUE(host.panels[2].entered);
    host.panels[1].done();
    EXPECT_EQ(pill->panel(), 2) << "an old leave's end leaves the new pill alone";

    pill->hide();
    model->preferences().setShowRecordingIndicator(false);
    pill->show(*model);
    EXPECT_TRUE(host.panels[2].orderedOut) << "a leaving pill is removed even with the indicator off";
    EXPECT_FALSE(pill->panel());
    EXPECT_EQ(host.panels.size(), 2u) << "no panel is built";
    EXPECT_FALSE(pill->isVisible());

    const QStringList lines = logLines("recording pill: ");
    EXPECT_EQ(lines.filter("a new recording reuses the pill that is still showing").size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("the indicator is off, so no pill is built").size(), 1);
}

TEST_F(RecordingPillPanelTest, ItEntersBehindANoticeThatBeganLeavingAndNeverWhenHiddenMeanwhile) {
    startValidated();
    leaving = {1, addingSeconds(clock.now(), -0.04)};
    pill->show(*model);
    ASSERT_EQ(pill->panel(), 1);
    EXPECT_FALSE(host.panels[1].entered);
    clock.advance(0.109);
    EXPECT_FALSE(host.panels[1].entered);
    clock.advance(0.002);
    EXPECT_TRUE(host.panels[1].entered) << "110 ms after the show";
    EXPECT_TRUE(logLines("recording pill: ")
                    .filter("recording pill: entering 150 ms behind the prompt's exit, 110 ms from now")
                    .size() == 1)
        << logLines("recording pill: ").join('\n').toStdString();

    pill->hide();
    host.panels[1].done();
    leaving = {2, clock.now()};
    pill->show(*model);
    ASSERT_EQ(pill->panel(), 2);
    clock.advance(0.05);
    pill->hide();
    clock.advance(1);
    settle();
    EXPECT_FALSE(host.panels[2].entered) << "hidden before its entry: never on screen";

    leaving = {1, addingSeconds(clock.now(), -0.2)};
    host.panels[2].done();
    pill->show(*model);
    EXPECT_TRUE(host.panels[3].entered) << "a leave that began 0.15 s or more ago does not hold it back";
}

TEST_F(RecordingPillPanelTest, OnlyTheUsersDragIsStoredPerScreenAndRestoredOnTheNextPill) {
    startValidated();
    model->preferences().setValue("pillPosition.HDMI-1", QVariant(QStringLiteral("nan,64")));
    pill->show(*model);
    EXPECT_TRUE(host.moves.isEmpty()) << "a position that is not a number is ignored";
    const int before = repositions;

    host.panels[1].frame.moveTo(900, 300);
    pill->panelMoved(1, false);
    EXPECT_EQ(model->preferences().value("pillPosition.HDMI-1")->toString(), "nan,64")
        << "a programmatic move stores nothing";
    EXPECT_EQ(repositions, before) << "and does not move the notices";

    host.panels[1].frame.moveTo(1184, 64);
    pill->panelMoved(1, true);
    EXPECT_EQ(model->preferences().value("pillPosition.HDMI-1")->toString(), "1184.0,64.0");
    EXPECT_EQ(occupant()->topLeft(), QPointF(1184, 64)) << "the notices follow the drag";
    EXPECT_EQ(repositions, before + 1);
    EXPECT_FALSE(animatedRepositions.last()) << "as it goes, without animating";
    pill->panelMoved(7, true);
    EXPECT_EQ(repositions, before + 1) << "another panel's move is not this pill's";

    host.screen.reset();
    pill->hide();
    host.panels[1].done();
    pill->show(*model);
    EXPECT_TRUE(host.moves.isEmpty()) << "a screen without a name has its own key";
    host.panels[2].frame.moveTo(1183.5, 20);
    pill->panelMoved(2, true);
    EXPECT_EQ(model->preferences().value("pillPosition.default")->toString(), "1183.5,20.0");

    host.screen = QStringLiteral("HDMI-1");
    pill->hide();
    host.panels[2].done();
    pill->show(*model);
    ASSERT_EQ(host.moves.size(), 1);
    EXPECT_EQ(host.moves[0], QPointF(1184, 64)) << "the place dragged to on that screen";
    EXPECT_EQ(occupant()->topLeft(), QPointF(1184, 64));
}

TEST_F(RecordingPillPanelTest, ContentChangesResizeOnALaterTurnAndTheSavedHoldRestartsWithEachStop) {
    startValidated();
    model->startRecording(std::nullopt, "Manual", "the menu");
    waitForLiveRecording();
    ASSERT_TRUE(pill->panel());
    const int resizes = host.resizes;
    pill->copyNotice();
    EXPECT_EQ(host.resizes, resizes) << "not before the view drew the new row";
    settle();
    EXPECT_GT(host.resizes, resizes);
    EXPECT_EQ(occupant(), host.panels[*pill->panel()].frame) << "the new size is the notices' to avoid";

    const int afterCopy = host.resizes;
    model->preferences().setShowLevelMeters(false);
    model->preferences().setTextScale(1.5);
    settle();
    clock.advance(0.1);
    settle();
    EXPECT_EQ(host.resizes, afterCopy + 1) << "a burst of preference changes resizes once";

    pill->stopped(2);
    clock.advance(1);
    pill->stopped(2);
    clock.advance(1.5);
    settle();
    EXPECT_TRUE(pill->isVisible()) << "the hold counts from the latest stop";
    clock.advance(0.6);
    settle();
    EXPECT_FALSE(pill->isVisible());
    EXPECT_TRUE(host.panels[*pill->panel()].leaving);
    model->stopRecording("stop");
    waitForSavedOrIdle();
}
