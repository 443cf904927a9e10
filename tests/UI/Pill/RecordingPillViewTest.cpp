// The recording pill's card, offscreen, from fixed states: its rows and texts, its width, the one
// accessible element with its three actions, and a PNG of each state.
#include "TestSupport.h"
#include "UI/ManualMotion.h"
#include "ViewGeometry.h"
#include "ViewTestSupport.h"

#include "Support/App/AppPreferences.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/ManualClock.h"
#include "UI/Design/FloatingWidth.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Panels/FloatingPanel.h"
#include "UI/Panels/MotionEffect.h"
#include "UI/Pill/RecordingPillView.h"
#include "UI/ViewModels/Pill/RecordingPillController.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QLabel>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;
using Inputs = RecordingPillContent::Inputs;
using Row = RecordingPillContent::Row;

namespace {

LaneState heard() {
    LaneState lane;
    lane.heardAnything = true;
    lane.level = 0.4;
    return lane;
}

struct Fixture {
    ManualClock clock;
    AppPreferences preferences{PreferenceStore::memory()};
    std::shared_ptr<LevelMonitor> monitor =
        std::make_shared<LevelMonitor>([] { return std::optional<CaptureSample>(); }, clock, clock);
    RecordingPillController controller{RecordingPillController::Services{
        .timers = &clock, .clock = &clock, .host = nullptr, .panels = nullptr, .leavingNotices = {}}};
    Date started = addingSeconds(clock.now(), -65);

    RecordingPillView::Services services() {
        RecordingPillView::Services made;
        made.clock = &clock;
        made.timers = &clock;
        made.meters = {monitor, &preferences, &clock, &clock};
        return made;
    }
    RecordingState recording(const QString& source = "Zoom") const {
        return {QStringLiteral("call-1"), source,
                source == "Manual" ? std::nullopt : std::optional<QString>("us.zoom"),
                QStringLiteral("Desk Microphone"), started};
    }
    SavedMoment moment(SavedMoment::Outcome outcome) const {
        return {QStringLiteral("call-1"), "Zoom", false, std::nullopt, 754, clock.now(), outcome};
    }
};

} // namespace

TEST(RecordingPillView, EachRowShowsItsTextsGlyphAndControlsAtBothScales) {
    struct Case {
        const char* name;
        std::function<Inputs(Fixture&)> inputs;
        Row row;
        QString glyph;
        QStringList texts;
        bool stop;
        bool extra;
    };
    const std::vector<Case> cases = {
        {"live",
         [](Fixture& f) {
             return Inputs{f.recording(), {}, {}, heard(), heard()};
         },
         Row::live,
         "record.circle.fill",
         {},
         true,
         false},
        {"live-starting",
         [](Fixture& f) {
             auto recording = f.recording();
             recording.callID.reset();
             return Inputs{recording, {}, {}, {}, {}};
         },
         Row::live,
         "record.circle",
         {},
         true,
         false},
        {"countdown",
         [](Fixture& f) {
             return Inputs{f.recording(), {}, PillRow::countdown(30), heard(), {}};
         },
         Row::live,
         "record.circle.fill",
         {"Stopping in 00:30", "Keep Recording"},
         true,
         true},
        {"consent",
         [](Fixture& f) {
             return Inputs{f.recording(), {}, PillRow::consentRow(ConsentRow::offered), heard(), heard()};
         },
         Row::live,
         "record.circle.fill",
         {"Let them know", "Copy Notice"},
         true,
         true},
        {"consent-copied",
         [](Fixture& f) {
             return Inputs{f.recording(), {}, PillRow::consentRow(ConsentRow::copied), heard(), heard()};
         },
         Row::live,
         "record.circle.fill",
         {"Copied"},
         true,
         true},
        {"attention",
         [](Fixture& f) {
             return Inputs{f.recording(),
                           {},
                           PillRow::attentionRow(Lane::you, LaneState::Attention::microphoneDenied()),
                           {},
                           heard()};
         },
         Row::live,
         "record.circle.fill",
         {},
         true,
         true},
        {"verification",
         [](Fixture& f) {
             return Inputs{f.recording(), {}, PillRow::verification(), heard(), {}};
         },
         Row::live,
         "record.circle.fill",
         {},
         true,
         true},
        {"finalizing",
         [](Fixture& f) {
             return Inputs{{}, f.moment(SavedMoment::Outcome::finalizing), {}, {}, {}};
         },
         Row::finalizing,
         "record.circle.fill",
         {},
         false,
         false},
        {"saved",
         [](Fixture& f) {
             return Inputs{{}, f.moment(SavedMoment::Outcome::waitingForSetup), {}, {}, {}};
         },
         Row::saved,
         "checkmark.circle.fill",
         {"Saved 12 min, 34 sec", "Waiting for setup"},
         false,
         false},
    };
    for (const double factor : {1.0, 2.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(factor));
            Fixture f;
            f.preferences.setTextScale(factor);
            f.controller.preview(c.inputs(f));
            ViewHarness<RecordingPillView> h(f.controller, f.services());
            textScaleRoot(&h.view(), f.preferences);
            h.view().adjustSize();
            ViewHarness<RecordingPillView>::settle();
            EXPECT_EQ(h.view().row(), c.row);
            EXPECT_EQ(h.view().glyphName(), c.glyph);
            EXPECT_EQ(h.view().stopButton() != nullptr, c.stop);
            EXPECT_EQ(h.view().extraRow() != nullptr, c.extra);
            const QStringList texts = shownTexts(h.view());
            for (const QString& text : c.texts)
                EXPECT_TRUE(texts.contains(text))
                    << text.toStdString() << " in " << texts.join(" | ").toStdString();
            const TextScale scale = factor > 1 ? TextScale::largest : TextScale::standard;
            EXPECT_GE(h.view().width(), int(Design::floatingWidth(240, scale)));
            EXPECT_LE(h.view().width(), int(Design::floatingWidth(340, scale)) + 1);
            h.snapshot(QStringLiteral("pill-%1-%2").arg(c.name, factor > 1 ? "largest" : "standard"));
        }
    }
}

TEST(RecordingPillView, AHostileSourceNameShowsAsItStands) {
    for (const QString& source : hostileTexts()) {
        SCOPED_TRACE(source.left(40).toStdString());
        Fixture f;
        auto recording = f.recording(source);
        recording.inputDevice = source; // a device names itself too
        f.controller.preview(Inputs{recording, {}, {}, heard(), heard()});
        ViewHarness<RecordingPillView> h(f.controller, f.services());
        ViewHarness<RecordingPillView>::settle();
        EXPECT_EQ(markupLabels(h.view()), QStringList());
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(&h.view())
                        ->text(QAccessible::Name)
                        .startsWith("Recording " + source + ", 1 min, 5 sec"));
        bool tooltip = false;
        for (QWidget* child : h.view().findChildren<QWidget*>())
            if (!child->toolTip().isEmpty() &&
                shownToolTip(child->toolTip()).contains("You · " + source.left(900)))
                tooltip = true;
        EXPECT_TRUE(tooltip) << "the meter's tooltip names the device literally";
        EXPECT_LE(h.view().sizeHint().width(), 700) << "the pill keeps its width";
    }
}

TEST(RecordingPillView, ItIsOneAccessibleElementNamedBySummaryWithThreeActions) {
    Fixture f;
    f.controller.preview(Inputs{f.recording(), {}, {}, heard(), heard()});
    ViewHarness<RecordingPillView> h(f.controller, f.services());
    QAccessibleInterface* pill = QAccessible::queryAccessibleInterface(&h.view());
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(QAccessible::Name),
              QString("Recording Zoom, 1 min, 5 sec, both tracks receiving audio"));
    EXPECT_EQ(pill->childCount(), 0) << "its children are hidden";
    QAccessibleActionInterface* actions = pill->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(),
              QStringList({"Stop", "Copy Notice for the Thread", "Hide Until Next Recording"}));

    f.clock.advance(1);
    EXPECT_EQ(pill->text(QAccessible::Name),
              QString("Recording Zoom, 1 min, 6 sec, both tracks receiving audio"));
    EXPECT_EQ(h.view().accessibleName(), pill->text(QAccessible::Name)) << "refreshed each tick";
    EXPECT_EQ(h.view().clockText(), "01:06");

    QStringList menu;
    for (QAction* item : h.view().menuActions())
        menu << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(menu,
              QStringList({"Copy Notice for the Thread", "Hide Until Next Recording", "-", "Open Corvane"}));
    QAbstractButton* stop = qobject_cast<QAbstractButton*>(h.view().stopButton());
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->accessibleName(), "Stop");
    EXPECT_EQ(stop->toolTip(), "Stop taking notes");
    EXPECT_FALSE(h.view().runAction("Delete")) << "no other action";
}

TEST(RecordingPillView, TheClockKeepsItsWidthBelowAnHourAndAManualRecordingNamesTheComputer) {
    Fixture f;
    const auto widthAt = [&](double elapsed) {
        f.started = addingSeconds(f.clock.now(), -elapsed);
        f.controller.preview(Inputs{f.recording("Manual"), {}, {}, {}, {}});
        ViewHarness<RecordingPillView> h(f.controller, f.services());
        return std::pair(h.view().clockText(),
                         h.view().findChild<QWidget*>("pill-main-row")->sizeHint().width());
    };
    const auto five = widthAt(5);
    const auto late = widthAt(59 * 60 + 59);
    const auto hour = widthAt(3600);
    EXPECT_EQ(five.first, "00:05");
    EXPECT_EQ(late.first, "59:59");
    EXPECT_EQ(hour.first, "1:00:00");
    EXPECT_EQ(five.second, late.second) << "no jitter below an hour";
    EXPECT_GT(hour.second, late.second) << "an hour takes its full width";

    f.controller.preview(Inputs{f.recording("Manual"), {}, {}, {}, {}});
    ViewHarness<RecordingPillView> h(f.controller, f.services());
    bool found = false;
    for (QWidget* child : h.view().findChildren<QWidget*>())
        if (shownToolTip(child->toolTip()) == "You · Desk Microphone\nComputer · call audio")
            found = true;
    EXPECT_TRUE(found) << "the meter's tooltip names the computer for a manual recording";
}

TEST(RecordingPillView, LightAndDarkAppearances) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Fixture f;
        setAppearance(appearance);
        f.controller.preview(Inputs{f.recording(), {}, PillRow::countdown(30), heard(), heard()});
        ViewHarness<RecordingPillView> h(f.controller, f.services());
        EXPECT_FALSE(
            h.snapshot(appearance == Appearance::light ? "pill-countdown-light" : "pill-countdown-dark")
                .isEmpty());
    }
}

// Each row of the pill in its floating panel on a 1366×768 screen, light and dark, at 100, 150 and
// 200 %: its geometry read from its widgets, and the Stop button at its full size on screen.
TEST(RecordingPillPictures, EveryRowFitsItsPanelAndStopKeepsItsSizeAtEveryScale) {
    QString why;
    ASSERT_TRUE(onLaptopScreen(&why)) << why.toStdString();
    const std::vector<std::pair<const char*, std::function<Inputs(Fixture&)>>> rows = {
        {"live",
         [](Fixture& f) {
             return Inputs{f.recording(), {}, {}, heard(), heard()};
         }},
        {"countdown",
         [](Fixture& f) {
             return Inputs{f.recording(), {}, PillRow::countdown(30), heard(), {}};
         }},
        {"consent",
         [](Fixture& f) {
             return Inputs{f.recording(), {}, PillRow::consentRow(ConsentRow::offered), heard(), heard()};
         }},
        {"attention",
         [](Fixture& f) {
             return Inputs{f.recording(),
                           {},
                           PillRow::attentionRow(Lane::you, LaneState::Attention::microphoneDenied()),
                           {},
                           heard()};
         }},
        {"saved",
         [](Fixture& f) {
             return Inputs{{}, f.moment(SavedMoment::Outcome::waitingForSetup), {}, {}, {}};
         }},
    };
    int standardStopSymbol = 0;
    for (const PictureCase& picture : pictureCases()) {
        PictureScope scope(picture);
        for (const auto& [name, inputs] : rows) {
            Fixture f;
            f.preferences.setTextScale(picture.factor);
            f.controller.preview(inputs(f));
            auto* view = new RecordingPillView(f.controller, f.services());
            textScaleRoot(view, f.preferences);
            FloatingPanel panel(view, false, true, {&f.clock, &f.clock, nullptr, true, {}});
            panel.resize(WindowMotion::instant, 16);
            panel.present();
            // Past its entrance, so the picture shows the pill and not its first, clear frame.
            f.clock.advance(1);
            const QString shot = QStringLiteral("pill-%1-%2").arg(name, picture.suffix());
            const QStringList faults = takePicture(panel, shot);
            EXPECT_TRUE(faults.isEmpty()) << shot.toStdString() << "\n" << faults.join('\n').toStdString();
            if (auto* stop = qobject_cast<QAbstractButton*>(view->stopButton())) {
                const double side = 28 * picture.factor;
                EXPECT_EQ(stop->accessibleName(), "Stop");
                // Its symbol grows with the text, from its size at standard text.
                if (picture.factor == 1)
                    standardStopSymbol = stop->iconSize().height();
                else
                    EXPECT_GE(stop->iconSize().height(), std::floor(standardStopSymbol * picture.factor))
                        << shot.toStdString();
                EXPECT_GE(stop->width(), std::max(44.0, side) - 0.5) << shot.toStdString();
                EXPECT_GE(stop->height(), side + 16 - 0.5) << shot.toStdString();
                EXPECT_TRUE(QRect(QPoint(), panel.size())
                                .contains(QRect(stop->mapTo(&panel, QPoint()), stop->size())))
                    << shot.toStdString();
            }
        }
    }
}

// The glyph's moves on a manual clock: the clock's changed digits roll each second; the record
// glyph turns into the check mark with the down-up replacement and, 0.15 s after the row turned
// saved, bounces once. Under reduced motion the digits change at once, the glyphs cross-fade and
// nothing bounces.
TEST(RecordingPillView, TheClockRollsAndTheSavedCheckMarkIsReplacedDownUpThenBouncesOnce) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        Fixture f;
        ManualMotion motion(&f.clock);
        motion.desktop.setReducesMotion(reduce);
        f.controller.preview(Inputs{f.recording(), {}, {}, heard(), heard()});
        ViewHarness<RecordingPillView> h(f.controller, f.services());
        EXPECT_EQ(h.view().clockText(), "01:05");
        f.clock.advance(1);
        EXPECT_EQ(h.view().clockText(), "01:06");
        EXPECT_EQ(motion.player.running(), reduce ? 0 : 1) << "the changed digit rolls";
        motion.settle();

        f.controller.preview(Inputs{{}, f.moment(SavedMoment::Outcome::finalizing), {}, {}, {}});
        f.controller.preview(Inputs{{}, f.moment(SavedMoment::Outcome::writingNotes), {}, {}, {}});
        ASSERT_EQ(h.view().row(), Row::saved);
        const MotionEffect* effect = MotionEffect::find(h.view().glyph());
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(effect->hasLeaving()) << "the record glyph gives way";
        f.clock.advance(0.05);
        if (reduce) {
            EXPECT_EQ(effect->leavingLook().offset, QPointF()) << "a cross-fade in place";
            EXPECT_EQ(effect->look(MotionEffect::Layer::replacement).offset, QPointF());
        } else {
            EXPECT_GT(effect->leavingLook().offset.y(), 0) << "the old glyph goes down";
            EXPECT_GT(effect->look(MotionEffect::Layer::replacement).offset.y(), 0)
                << "the check mark comes up";
        }
        EXPECT_EQ(h.view().savedBounces(), 1);
        f.clock.advance(0.25);
        const double lift = effect->look(MotionEffect::Layer::bounce).offset.y();
        if (reduce)
            EXPECT_EQ(lift, 0);
        else
            EXPECT_LT(lift, -1) << "bounces 0.15 s after it turned saved";
        motion.settle();
        EXPECT_EQ(effect->combined(), TransitionLook{});
        EXPECT_FALSE(effect->hasLeaving());
        EXPECT_EQ(motion.player.running(), 0);
    }
}
