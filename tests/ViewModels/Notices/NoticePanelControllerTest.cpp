#include "GateTestLog.h"

#include "Support/App/AppPreferences.h"
#include "Support/Foundation/ManualClock.h"
#include "UI/ViewModels/Notices/NoticePanelController.h"
#include "UI/ViewModels/Notices/ToastPanelController.h"
#include "UI/ViewModels/Panels/FloatingPanels.h"

#include <gtest/gtest.h>

#include <limits>

#include <map>

using namespace corvane;

namespace {
// Panels as rectangles: the card's size and where it was moved.
struct FakeHost : NoticePanelHost {
    struct Panel {
        NoticeSlot* slot = nullptr;
        QSizeF size{340, 100};
        QPointF origin;
        bool entered = false;
        bool left = false;
    };
    std::map<int, Panel> panels;
    int nextID = 1;
    QList<int> madeKey;
    QList<bool> moves; // whether each move animated

    int build(NoticeSlot& slot, NoticePanelController&) override {
        panels[nextID].slot = &slot;
        return nextID++;
    }
    QSizeF contentSize(int panel) const override { return panels.at(panel).size; }
    void move(int panel, QPointF origin, bool animated) override {
        panels[panel].origin = origin;
        moves << animated;
    }
    QRectF collapse(int panel, std::function<QRectF(QSizeF)> placing) override {
        panels[panel].size = {340, 40};
        const QRectF frame = placing(panels[panel].size);
        panels[panel].origin = frame.topLeft();
        return frame;
    }
    void enter(int panel) override { panels[panel].entered = true; }
    void leave(int panel, std::function<void()> done) override {
        panels[panel].left = true;
        done();
    }
    bool isVisible(int panel) const override { return !panels.at(panel).left; }
    void makeKey(int panel) override { madeKey << panel; }
    bool reducesMotion() const override { return false; }

    QRectF frame(const NoticeSlot* slot) const {
        const Panel& panel = panels.at(*slot->panel());
        return {panel.origin, panel.size};
    }
};

struct Fixture {
    FakeHost host;
    ManualClock clock;
    FloatingPanels panels;
    bool qa = false;
    NoticePanelController controller{{&host, &clock, &clock, nullptr, &panels, [this] { return qa; }, {}}};
    QStringList decisions;

    Notice prompt(const QString& app, double duration = 30) {
        Notice notice;
        notice.kind = Notice::Kind::prompt;
        notice.app = DetectedApp{app, std::nullopt};
        notice.title = "Call detected in " + app;
        notice.duration = duration;
        notice.decision = [this, app](PromptDecision d) { decisions << app + " " + d.describe(); };
        return notice;
    }
    static Notice toast(Notice::Kind kind, const QString& title, double duration = 8) {
        Notice notice;
        notice.kind = kind;
        notice.title = title;
        notice.duration = duration;
        return notice;
    }
    QString activeTitle() const {
        return controller.active() ? controller.active()->notice().title : QString();
    }
};

std::vector<std::string> queueLines() {
    std::vector<std::string> lines;
    for (const QString& line : test::appLogLines()) {
        if (line.contains("notice queue: "))
            lines.push_back(line.section("notice queue: ", 1).toStdString());
    }
    return lines;
}
} // namespace

TEST(NoticePanelController, APromptTimeoutFromADamagedFileCountsDownFromASaneNumber) {
    struct Case {
        double duration;
        int closesIn;
    };
    for (const Case& c : {Case{1e300, std::numeric_limits<int>::max()}, Case{-1e300, 0}, Case{12, 12}}) {
        Fixture f;
        f.controller.enqueue(f.prompt("Slack", c.duration));
        ASSERT_TRUE(f.controller.active());
        EXPECT_EQ(f.controller.active()->closesInSeconds().value_or(0), c.closesIn) << c.duration;
    }
}

TEST(NoticePanelController, APromptCountsDownDeclinesAndCollapsesWhereItStood) {
    Fixture f;
    f.controller.enqueue(f.prompt("Slack"));
    NoticeSlot* slot = f.controller.active();
    ASSERT_TRUE(slot);
    const QRectF full = f.host.frame(slot);
    QList<int> published{*slot->closesInSeconds()};
    QObject::connect(slot, &NoticeSlot::closesInSecondsChanged, [&] {
        if (slot->closesInSeconds())
            published << *slot->closesInSeconds();
    });
    f.controller.enqueue(Fixture::toast(Notice::Kind::success, "Call Notes Ready"));
    f.clock.advance(0.35 + 30 - 0.05);
    EXPECT_TRUE(f.decisions.isEmpty());
    f.clock.advance(0.1);
    EXPECT_EQ(published, (QList<int>{30, 25, 20, 15, 10, 5, 0}));
    EXPECT_EQ(f.decisions, QStringList{"Slack decline"});
    ASSERT_EQ(f.controller.resident(), slot);
    EXPECT_TRUE(slot->compact());
    EXPECT_FALSE(slot->closesInSeconds());
    // Panel coordinates are y-up: the bottom-right corner is (right, y).
    EXPECT_EQ(f.host.frame(slot).right(), full.right());
    EXPECT_EQ(f.host.frame(slot).y(), full.y());
    EXPECT_EQ(f.panels.occupantFrames.at(FloatingPanels::Occupant::compactNotice), f.host.frame(slot));

    // The waiting toast follows 0.3 s later, above the compact card.
    f.clock.advance(0.2);
    EXPECT_FALSE(f.controller.active());
    f.clock.advance(0.15);
    ASSERT_EQ(f.activeTitle(), "Call Notes Ready");
    EXPECT_GE(f.host.frame(f.controller.active()).y(),
              f.host.frame(slot).y() + f.host.frame(slot).height() + 8);
    // The pill asks them to follow: animated when it entered or resized, not while it is dragged.
    for (const bool animated : {true, false}) {
        f.host.moves.clear();
        ASSERT_TRUE(f.panels.repositionNotice);
        f.panels.repositionNotice(animated);
        EXPECT_EQ(f.host.moves, (QList<bool>{animated, animated})) << "the resident card, then the toast";
    }
    // The compact card never times out, and a late answer still reaches the owner.
    f.clock.advance(60);
    EXPECT_EQ(f.controller.resident(), slot);
    f.controller.answer(slot, PromptDecision::record(false));
    f.controller.answer(slot, PromptDecision::record(false));
    EXPECT_EQ(f.decisions, (QStringList{"Slack decline", "Slack record"}));
}

TEST(NoticePanelController, HoverAndKeyPauseTheCountdown) {
    Fixture f;
    f.controller.enqueue(f.prompt("Zoom"));
    NoticeSlot* slot = f.controller.active();
    f.clock.advance(0.35 + 10);
    slot->setHovering(true);
    f.clock.advance(10);
    slot->setHovering(false);
    slot->setKey(true);
    f.clock.advance(5);
    slot->setKey(false);
    f.clock.advance(19.8);
    EXPECT_TRUE(f.decisions.isEmpty());
    f.clock.advance(0.3);
    EXPECT_EQ(f.decisions, QStringList{"Zoom decline"});
}

TEST(NoticePanelController, CallNoticesReplaceAndDisplaceAndTheRestWaits) {
    Fixture f;
    f.controller.enqueue(Fixture::toast(Notice::Kind::success, "Ready"));
    f.clock.advance(3);
    f.controller.enqueue(f.prompt("Slack"));
    EXPECT_FALSE(f.controller.active());
    f.clock.advance(0.1);
    EXPECT_EQ(f.activeTitle(), "Call detected in Slack");
    f.controller.enqueue(f.prompt("Zoom"));
    f.clock.advance(0.1);
    EXPECT_EQ(f.activeTitle(), "Call detected in Zoom");
    for (const char* title : {"S1", "S2", "S3"})
        f.controller.enqueue(Fixture::toast(Notice::Kind::status, title));
    // Answering twice decides once; the displaced toast returns with its whole duration.
    NoticeSlot* zoom = f.controller.active();
    f.controller.answer(zoom, PromptDecision::decline());
    f.controller.answer(zoom, PromptDecision::decline());
    EXPECT_EQ(f.decisions, QStringList{"Zoom decline"});
    f.clock.advance(0.1);
    ASSERT_EQ(f.activeTitle(), "S1");

    EXPECT_EQ(
        queueLines(),
        (std::vector<std::string>{
            "the call notice displaces the success toast, which re-enters after the call notice resolves",
            "a new call notice replaces the prompt notice that was showing",
            "status notice waits behind 1 other(s)",
            "status notice waits behind 2 other(s)",
            // Counted after the overflow rule dropped the displaced toast.
            "status notice waits behind 2 other(s)",
            "dropped the oldest success notice to keep at most 3 waiting",
        }));
}

TEST(NoticePanelController, DisplacedToastReturnsWithItsFullDuration) {
    Fixture f;
    f.controller.enqueue(Fixture::toast(Notice::Kind::success, "Ready", 8));
    f.clock.advance(5);
    f.controller.enqueue(f.prompt("Slack"));
    f.clock.advance(0.1);
    f.controller.answer(f.controller.active(), PromptDecision::record(true));
    f.clock.advance(0.1);
    ASSERT_EQ(f.activeTitle(), "Ready");
    EXPECT_EQ(f.controller.active()->closesInSeconds(), 8);
    EXPECT_EQ(f.controller.active()->remaining(), 1.0);
    EXPECT_EQ(f.decisions, QStringList{"Slack record always"});
}

TEST(NoticePanelController, GatesWithdrawalsAndTheKeyboard) {
    Fixture f;
    EXPECT_FALSE(f.controller.makeVisibleNoticeKey());
    const CaptureGateNotice gate{"Finish Setup", "Corvane needs a model.", "Open Setup",
                                 CaptureGateNotice::Fix::setupWindow};
    int opened = 0;
    f.controller.showGate(gate, DetectedApp{"Slack", std::nullopt}, [&] { ++opened; });
    f.controller.showGate(gate, DetectedApp{"Zoom", std::nullopt}, [&] { ++opened; });
    f.controller.enqueue(Fixture::toast(Notice::Kind::failure, "Failed", 0));
    ASSERT_EQ(f.activeTitle(), "Finish Setup");
    EXPECT_EQ(f.controller.active()->closesInSeconds(), 30);
    EXPECT_EQ(f.controller.waiting().size(), 1);

    // Withdrawing every app's call notices leaves the failure toast; it then stays.
    f.controller.dismissPrompt(std::nullopt);
    f.clock.advance(0.1);
    ASSERT_EQ(f.activeTitle(), "Failed");
    f.clock.advance(600);
    EXPECT_EQ(f.activeTitle(), "Failed");
    EXPECT_EQ(opened, 0);

    // A compact prompt is the resident at once; the keyboard goes to the active card first.
    Notice compact = f.prompt("Meet");
    compact.startsCompact = true;
    f.controller.enqueue(compact);
    ASSERT_TRUE(f.controller.resident());
    EXPECT_FALSE(f.controller.resident()->closesInSeconds());
    EXPECT_TRUE(f.controller.makeVisibleNoticeKey());
    EXPECT_EQ(f.host.madeKey, QList<int>{*f.controller.active()->panel()});
    f.controller.dismiss(f.controller.active());
    EXPECT_TRUE(f.controller.makeVisibleNoticeKey());
    EXPECT_EQ(f.host.madeKey.last(), *f.controller.resident()->panel());
    f.qa = true;
    EXPECT_TRUE(f.controller.makeVisibleNoticeKey());
    EXPECT_EQ(f.host.madeKey.size(), 2);
    EXPECT_EQ(test::countLines("INFO qa mode: a panel asked for the keyboard and was refused"), 1);
    EXPECT_GE(f.controller.leaving(), 0);
    EXPECT_EQ(f.controller.leavingSince(), f.clock.now());
}

TEST(NoticePanelController, OpenRunsTheActionAfterTheExit) {
    Fixture f;
    int opened = 0;
    const CaptureGateNotice gate{"Finish Setup", "Needs a model.", "Open Setup",
                                 CaptureGateNotice::Fix::setupWindow};
    f.controller.showGate(gate, std::nullopt, [&] { ++opened; });
    NoticeSlot* slot = f.controller.active();
    f.controller.open(slot);
    f.controller.open(slot);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(f.controller.leaving(), 0);
}

TEST(ToastPanelController, DurationsByKindTimeOutAndScreenReader) {
    using Kind = ToastPanel::Kind;
    struct Case {
        Kind kind;
        double timeout;
        bool reader;
        double seconds;
    };
    for (const Case& c : {Case{Kind::success, 8, false, 8}, Case{Kind::success, 8, true, 20},
                          Case{Kind::status, 30, true, 30}, Case{Kind::failure, 8, false, 0},
                          Case{Kind::failure, 30, true, 0}, Case{Kind::success, 0, true, 0},
                          Case{Kind::status, -3, false, 0}})
        EXPECT_EQ(ToastPanelController::duration(c.kind, c.timeout, c.reader), c.seconds)
            << int(c.kind) << " " << c.timeout << " " << c.reader;
}

TEST(ToastPanelController, ToastsBecomeNoticesAndAreAnnounced) {
    struct Heard : Announcer {
        QList<Announcement> heard;
        void post(const Announcement& a) override { heard << a; }
    } announcer;
    FakeHost host;
    ManualClock clock;
    FloatingPanels panels;
    NoticePanelController notices{{&host, &clock, &clock, &announcer, &panels, [] { return false; }, {}}};
    AppPreferences preferences{PreferenceStore::memory()};
    bool reader = true;
    ToastPanelController toasts(notices, preferences, [&] { return reader; });
    int runs = 0;
    toasts.show("Import Failed", "Not audio.", ToastPanel::Kind::failure,
                NoticeAction{"Open", [&] { ++runs; }});
    ASSERT_TRUE(notices.active());
    const Notice& shown = notices.active()->notice();
    EXPECT_EQ(shown.kind, Notice::Kind::failure);
    EXPECT_EQ(shown.duration, 0);
    EXPECT_EQ(shown.actionLabel, "Open");
    EXPECT_EQ(shown.leadingImage.kind, LeadingImage::Kind::attention);
    EXPECT_EQ(announcer.heard,
              (QList<Announcement>{{"Import Failed. Not audio.", Announcement::Priority::high}}));
    notices.open(notices.active());
    EXPECT_EQ(runs, 1);
    clock.advance(0.1);
    toasts.show("Call Notes Ready", "Budget", ToastPanel::Kind::success, std::nullopt);
    EXPECT_EQ(notices.active()->notice().duration, 20);
    EXPECT_EQ(notices.active()->notice().leadingImage.kind, LeadingImage::Kind::corvane);
}
