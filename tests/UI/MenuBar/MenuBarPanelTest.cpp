// The menu-bar panel offscreen from fixed states: the ten heroes, the recent list and its empty
// state, the quit title, the bounded height, the tray popup's opening and closing and the QA
// preview; a PNG of each.
#include "TestSupport.h"
#include "UI/ManualMotion.h"
#include "ViewGeometry.h"
#include "ViewTestSupport.h"

#include "Platform/Simulated/SimulatedFloatingWindows.h"
#include "Support/App/AppPreferences.h"
#include "Support/App/TipStore.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Foundation/OutsideText.h"
#include "UI/Design/FloatingWidth.h"
#include "UI/Design/LevelMeter.h"
#include "UI/Design/NumericTextLabel.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Design/TipView.h"
#include "UI/MenuBar/MenuBarPanel.h"
#include "UI/MenuBar/MenuBarPanelWindow.h"
#include "UI/Panels/FloatingPanel.h"
#include "UI/Panels/MotionEffect.h"
#include "UI/Panels/PanelMeasure.h"
#include "UI/ViewModels/MenuBar/MenuBarPanelController.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

const WatchedApp zoom{"Zoom", "us.zoom", true, false};
const WatchedApp slack{"Slack", "com.tinyspeck.slackmacgap", true, false};

struct Fixture {
    ManualClock clock;
    AppPreferences preferences{PreferenceStore::memory()};
    std::shared_ptr<LevelMonitor> monitor =
        std::make_shared<LevelMonitor>([] { return std::optional<CaptureSample>(); }, clock, clock);
    MenuBarPanelController controller{clock, clock};

    HeroBlock::Services hero(TipStore* tips = nullptr) {
        HeroBlock::Services made;
        made.meters = {monitor, &preferences, &clock, &clock};
        made.tips = tips;
        return made;
    }
    // The popup's and the preview's services over this fixture.
    MenuBarPanelWindow::Services windowServices() {
        MenuBarPanelWindow::Services made;
        made.controller = &controller;
        made.preferences = &preferences;
        made.hero = hero();
        return made;
    }
    HeroContent::Inputs base() const {
        HeroContent::Inputs in;
        in.watchedApps = {zoom, slack};
        return in;
    }
    RecordingState recording(bool started = true) const {
        return {started ? std::optional<QString>("call-1") : std::nullopt, "Zoom", "us.zoom",
                QStringLiteral("Desk Microphone"), addingSeconds(clock.now(), -75)};
    }
    QList<MenuBarPanelController::RecentRow> rows(int count) const {
        QList<MenuBarPanelController::RecentRow> made;
        for (int i = 0; i < count; ++i) {
            MenuBarPanelController::RecentRow row;
            row.id = QStringLiteral("call-%1").arg(i);
            row.title =
                i == 0 ? QStringLiteral("Quarterly planning with the design team and the people from sales")
                       : QStringLiteral("Standup %1").arg(i);
            row.detail = QStringLiteral("Zoom · 9:%1 AM").arg(10 + i);
            row.status = i == 1 ? CallStatus::failed : CallStatus::done;
            row.accessibleValue = i == 1 ? QStringLiteral("Failed") : QString();
            made << row;
        }
        return made;
    }
};

} // namespace

TEST(MenuBarPanel, TheTenHeroesAtTheStandardAndLargestScale) {
    struct Case {
        const char* name;
        std::function<HeroContent::Inputs(Fixture&)> inputs;
        bool setupComplete;
        HeroState state;
        QStringList shown;
    };
    const std::vector<Case> cases = {
        {"config-unreadable",
         [](Fixture& f) {
             auto in = f.base();
             in.configError = "config.json, line 3: expected a value after \"watchedApps\"";
             return in;
         },
         false,
         HeroState::configUnreadable,
         {"Settings file can't be read", "Open config.json"}},
        {"setup-incomplete",
         [](Fixture& f) { return f.base(); },
         false,
         HeroState::setupIncomplete,
         {"Finish setting up Corvane", "Open Setup…"}},
        {"microphone-denied",
         [](Fixture& f) {
             auto in = f.base();
             in.microphoneDenied = true;
             return in;
         },
         true,
         HeroState::microphoneDenied,
         {"Microphone access is off", "Open Microphone Settings…"}},
        {"starting",
         [](Fixture& f) {
             auto in = f.base();
             in.recording = f.recording(false);
             return in;
         },
         true,
         HeroState::starting,
         {"Starting to record Zoom", "Stop", "Copy Notice"}},
        {"recording",
         [](Fixture& f) {
             auto in = f.base();
             in.recording = f.recording();
             in.callsInProgress = {zoom, slack};
             return in;
         },
         true,
         HeroState::recording,
         {"Recording Zoom", "01:15 · Desk Microphone · Slack is also in a call", "Stop", "Copy Notice"}},
        {"stopping",
         [](Fixture& f) {
             auto in = f.base();
             in.savedMoment = SavedMoment{
                 "call-1", "Zoom", false, std::nullopt, 754, f.clock.now(), SavedMoment::Outcome::finalizing};
             return in;
         },
         true,
         HeroState::stopping,
         {"Recording Zoom", "12:34"}},
        {"saved",
         [](Fixture& f) {
             auto in = f.base();
             in.savedMoment = SavedMoment{"call-1",
                                          "Zoom",
                                          false,
                                          std::nullopt,
                                          754,
                                          f.clock.now(),
                                          SavedMoment::Outcome::writingNotes};
             return in;
         },
         true,
         HeroState::saved,
         {"Saved 12 min, 34 sec", "Writing notes…"}},
        {"call-in-progress",
         [](Fixture& f) {
             auto in = f.base();
             in.callsInProgress = {slack};
             return in;
         },
         true,
         HeroState::callInProgress,
         {"Slack is in a call", "Not taking notes", "Take Notes"}},
        {"processing",
         [](Fixture& f) {
             auto in = f.base();
             in.processingCount = 2;
             in.processingStartedAt = addingSeconds(f.clock.now(), -61);
             LiveStage stage;
             stage.label = "Transcribing";
             in.processingStages = {{"call-1", stage}};
             return in;
         },
         true,
         HeroState::processing,
         {"Writing notes for 2 calls", "01:01 elapsed", "Transcribing"}},
        {"listening",
         [](Fixture& f) { return f.base(); },
         true,
         HeroState::listening,
         {"Listening for Zoom and Slack", "Prompts when a call starts", "Record Everything I Hear"}},
    };
    for (const double factor : {1.0, 2.0}) {
        std::optional<int> heroHeight;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(factor));
            Fixture f;
            f.preferences.setTextScale(factor);
            f.controller.preview(c.inputs(f), c.setupComplete, {});
            ViewHarness<MenuBarPanel> h(f.controller, f.hero());
            textScaleRoot(&h.view(), f.preferences);
            // Once the new scale has reached every part.
            ViewHarness<MenuBarPanel>::settle();
            h.view().adjustSize();
            ViewHarness<MenuBarPanel>::settle();
            EXPECT_EQ(f.controller.heroState(), c.state);
            const QStringList shown = shownTexts(*h.view().hero());
            for (const QString& text : c.shown)
                EXPECT_TRUE(shown.contains(text))
                    << text.toStdString() << " in " << shown.join(" | ").toStdString();
            const TextScale scale = factor > 1 ? TextScale::largest : TextScale::standard;
            EXPECT_EQ(h.view().width(), int(std::lround(Design::floatingWidth(340, scale))));
            EXPECT_EQ(h.view().hero()->rowTwo()->height(), int(std::lround(24 * factor)));
            EXPECT_GE(h.view().hero()->rowOne()->height(), int(std::lround(44 * factor)));
            if (c.state == HeroState::listening || c.state == HeroState::processing) {
                if (!heroHeight)
                    heroHeight = h.view().hero()->height();
                EXPECT_EQ(h.view().hero()->height(), *heroHeight) << "an empty second row keeps its height";
            }
            const QString name = h.view().hero()->textColumn()->accessibleName();
            EXPECT_EQ(name, c.shown.first()) << "the title and line are one element";
            h.snapshot(QStringLiteral("hero-%1-%2").arg(c.name, factor > 1 ? "largest" : "standard"));
        }
    }
}

TEST(MenuBarPanel, TheRecentListItsEmptyStateAndTheQuitTitle) {
    Fixture f;
    f.controller.preview(f.base(), true, {});
    {
        ViewHarness<MenuBarPanel> h(f.controller, f.hero());
        EXPECT_TRUE(h.view().emptyState()->isVisibleTo(&h.view()));
        const QStringList shown = shownTexts(h.view());
        EXPECT_TRUE(shown.contains("Your notes will appear here after a call."));
        EXPECT_TRUE(shown.contains("Open Calls"));
        EXPECT_FALSE(shown.contains("Recent calls"));
        EXPECT_EQ(h.view().quitButton()->text(), "Quit Corvane");
        h.snapshot("menu-bar-panel-no-calls");
    }
    auto recording = f.base();
    recording.recording = f.recording();
    f.controller.preview(recording, true, f.rows(5));
    ViewHarness<MenuBarPanel> h(f.controller, f.hero());
    EXPECT_FALSE(h.view().emptyState()->isVisibleTo(&h.view()));
    ASSERT_EQ(h.view().recentRows().size(), 5);
    // The rows stand on the card itself: a clear fill of their own shows black in an opaque
    // panel (no compositor), the QA preview's black rectangle.
    for (QWidget* under = h.view().recentRows()[0]->parentWidget(); under && under != &h.view();
         under = under->parentWidget())
        EXPECT_FALSE(under->autoFillBackground()) << under->metaObject()->className();
    EXPECT_EQ(h.view().recentRows()[1]->accessibleName(), "Standup 1");
    EXPECT_EQ(h.view().recentRows()[1]->accessibleDescription(), "Failed") << "the status word is its value";
    EXPECT_TRUE(shownTexts(h.view()).contains("Recent calls"));
    EXPECT_TRUE(shownTexts(h.view()).contains("Show All"));
    EXPECT_EQ(h.view().quitButton()->text(), "Stop Recording and Quit");
    // The panel's column is inset 16; the rows reach 8 beyond it on each side.
    const QRect row(h.view().recentRows()[0]->mapTo(&h.view(), QPoint(0, 0)),
                    h.view().recentRows()[0]->size());
    EXPECT_EQ(row.left(), 8);
    EXPECT_EQ(h.view().width() - row.right() - 1, 8);
    EXPECT_EQ(h.view().hero()->mapTo(&h.view(), QPoint(0, 0)).x(), 16);
    EXPECT_EQ(h.view().quitButton()->mapTo(&h.view(), QPoint(0, 0)).x() + h.view().quitButton()->width(),
              h.view().width() - 16);
    h.snapshot("menu-bar-panel-recording-five-calls");

    setAppearance(Appearance::dark);
    f.controller.preview(f.base(), true, f.rows(5));
    h.snapshot("menu-bar-panel-five-calls-dark");
    EXPECT_EQ(h.view().quitButton()->text(), "Quit Corvane");

    QString shown;
    MenuBarPanelController::Actions actions;
    actions.showCall = [&](const QString& id) { shown = id; };
    f.controller.setActions(actions);
    h.view().recentRows()[2]->click();
    EXPECT_EQ(shown, "call-2");
}

// The first-recording tip shows on the hero's meter while a recording starts or runs, once: a
// panel closed after it showed, a later recording and a later launch (a new store over the same
// folder) show it no more.
TEST(MenuBarPanel, TheFirstRecordingTipShowsOnceOnTheHerosMeter) {
    const QString folder = home() + "/tips";
    ASSERT_TRUE(QDir().mkpath(folder));
    TipStore tips(folder);
    Fixture f;
    f.controller.preview(f.base(), true, {});
    ViewHarness<MenuBarPanel> h(f.controller, f.hero(&tips));
    EXPECT_EQ(h.view().tip(), nullptr) << "listening: no recording, no tip";

    auto recording = f.base();
    recording.recording = f.recording(false);
    f.controller.preview(recording, true, {});
    ViewHarness<MenuBarPanel>::settle();
    ASSERT_NE(h.view().tip(), nullptr);
    EXPECT_TRUE(h.view().tip()->isVisible());
    EXPECT_EQ(h.view().tip()->form(), TipView::Form::popover);
    EXPECT_EQ(h.view().tip()->accessibleName(),
              L10n::text("Control Center shows which apps are using audio capture."));
    EXPECT_EQ(h.view().tip()->accessibleName(),
              "Your desktop's sound settings show which apps are using audio capture.")
        << "in the string table's Linux wording";
    LevelMeter* meter = h.view().hero()->meter();
    ASSERT_NE(meter, nullptr);
    EXPECT_GE(h.view().tip()->y(), meter->mapToGlobal(QPoint(0, meter->height())).y()) << "below the meter";
    h.snapshot("menu-bar-panel-first-recording-tip");
    EXPECT_GE(h.view().tip()->height(), h.view().tip()->heightForWidth(h.view().tip()->width()))
        << "tall enough for its wrapped title";
    EXPECT_FALSE(saveSnapshot(*h.view().tip(), "first-recording-tip").isEmpty());

    recording.recording = f.recording(true); // capture began: the same recording goes on
    f.controller.preview(recording, true, {});
    ViewHarness<MenuBarPanel>::settle();
    ASSERT_NE(h.view().tip(), nullptr) << "the tip stays through starting and recording";
    EXPECT_TRUE(h.view().tip()->isVisible());

    h.view().hide(); // the panel closes
    ViewHarness<MenuBarPanel>::settle();
    EXPECT_EQ(h.view().tip(), nullptr);
    h.view().show();
    ViewHarness<MenuBarPanel>::settle();
    EXPECT_EQ(h.view().tip(), nullptr) << "shown once, never again";
    EXPECT_EQ(TipStore(folder).displayCount("FirstRecordingTip"), 1) << "remembered for later launches";
}

TEST(MenuBarPanel, HostileTitlesAndSourceNamesShowAsTheyStand) {
    // The hero of a recording named by a link, and recent calls titled by a summary service.
    const QStringList texts = hostileTexts() << QString(10'000, QLatin1Char('x'));
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        Fixture f;
        auto in = f.base();
        in.recording = f.recording();
        in.recording->sourceName = text;
        auto rows = f.rows(2);
        rows[0].title = text;
        rows[0].detail = text + QString::fromUtf8(" · 9:10 AM");
        f.controller.preview(in, true, rows);
        ViewHarness<MenuBarPanel> h(f.controller, f.hero());
        h.view().adjustSize();
        ViewHarness<MenuBarPanel>::settle();
        EXPECT_EQ(markupLabels(h.view()), QStringList());
        EXPECT_LE(h.view().width(), 400) << "the panel keeps its width";
        EXPECT_TRUE(h.names().contains("Recording " + text)) << "the hero reads the literal name";
        QAbstractButton* row = h.view().recentRows()[0];
        EXPECT_EQ(QAccessible::queryAccessibleInterface(row)->text(QAccessible::Name), text);
        // The row's help is the literal title (of which a tooltip holds a thousand characters).
        EXPECT_EQ(shownToolTip(row->toolTip()), OutsideText::shortened(text, 1000));
        for (auto* label : row->findChildren<QLabel*>())
            EXPECT_LE(label->width(), row->width());
        if (text == texts.last())
            h.snapshot("menu-bar-panel-endless-names");
    }
}

TEST(MenuBarPanel, ABoundedHeightMakesTheRecentListScroll) {
    Fixture f;
    f.controller.preview(f.base(), true, f.rows(5));
    ViewHarness<MenuBarPanel> h(f.controller, f.hero());
    h.view().adjustSize();
    ViewHarness<MenuBarPanel>::settle();
    const int natural = h.view().sizeHint().height();
    EXPECT_EQ(h.view().recentList()->height(), h.view().recentList()->widget()->height())
        << "unbounded, the list is as tall as its rows";
    const int heroHeight = h.view().hero()->height();
    h.view().setUsableHeight(300);
    h.view().adjustSize();
    ViewHarness<MenuBarPanel>::settle();
    EXPECT_LT(natural, 1000);
    EXPECT_GT(natural, 300);
    EXPECT_EQ(h.view().usableHeight(), 300);
    EXPECT_EQ(h.view().sizeHint().height(), 300) << "offered at most the usable height";
    EXPECT_EQ(h.view().height(), 300);
    EXPECT_GT(h.view().recentList()->verticalScrollBar()->maximum(), 0) << "the rows that do not fit scroll";
    EXPECT_EQ(h.view().hero()->height(), heroHeight) << "only the list gives";
    h.view().setUsableHeight(5000);
    h.view().adjustSize();
    ViewHarness<MenuBarPanel>::settle();
    EXPECT_EQ(h.view().height(), natural) << "a bound above the content changes nothing";
    h.view().resize(h.view().width(), h.view().sizeHint().height());
    h.snapshot("menu-bar-panel-height-300");
}

TEST(MenuBarPanelWindow, ATrayClickTogglesThePopupEscapeClosesItAndThePreviewNeverTakesTheKeyboard) {
    Fixture f;
    f.controller.preview(f.base(), true, f.rows(2));
    MenuBarPanelWindow::Services services = f.windowServices();
    services.forcedHeight = 300;
    MenuBarPanelWindow window(std::move(services));
    window.togglePanel();
    ASSERT_TRUE(window.isOpen());
    EXPECT_LE(window.popup()->height(), 300) << "the forced usable height";
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window.popup(), &escape);
    EXPECT_FALSE(window.isOpen());
    window.togglePanel();
    EXPECT_FALSE(window.isOpen()) << "the click that closed it is not a new one";
    window.open();
    EXPECT_TRUE(window.isOpen());
    emit f.controller.closeRequested();
    EXPECT_FALSE(window.isOpen()) << "a control that leads elsewhere closes it";

    FloatingPanel* preview = window.showPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->allowsKey());
    EXPECT_FALSE(preview->dragsWindow());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_NE(preview->findChild<MenuBarPanel*>(), nullptr);
    FloatingPanel* second = window.showPreview();
    EXPECT_EQ(second, window.preview()) << "a second preview replaces the first";
    const auto windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](QWidget* w) { return qobject_cast<FloatingPanel*>(w) && w->isVisible(); }),
              1);
}

// Without a compositor a translucent window shows black where it is clear: the popup is a square
// card there, and a rounded translucent one where a compositor runs.
TEST(MenuBarPanelWindow, ThePopupIsTranslucentOnlyWhereACompositorShowsIt) {
    for (const bool compositor : {true, false}) {
        Fixture f;
        f.controller.preview(f.base(), true, f.rows(2));
        SimulatedFloatingWindows windows(compositor);
        MenuBarPanelWindow::Services services = f.windowServices();
        services.windows = &windows;
        MenuBarPanelWindow window(std::move(services));
        window.open();
        ASSERT_TRUE(window.isOpen());
        EXPECT_EQ(window.popup()->testAttribute(Qt::WA_TranslucentBackground), compositor);
        const QImage picture = window.popup()->grab().toImage();
        EXPECT_EQ(picture.pixelColor(0, 0).alpha() == 255, !compositor)
            << "the corner is clear only over a compositor";
    }
}

TEST(MenuBarPanelWindow, ThePreviewFitsItsContentOnceTheModelHasBeenStillFor150Ms) {
    Fixture f;
    f.controller.preview(f.base(), true, f.rows(1));
    MenuBarPanelWindow::Services services = f.windowServices();
    services.timers = &f.clock;
    MenuBarPanelWindow window(std::move(services));
    FloatingPanel* preview = window.showPreview();
    ASSERT_NE(preview, nullptr);
    ViewHarness<QWidget>::settle();
    f.clock.advance(0.15);
    const double oneRow = preview->contentFrame().height();
    EXPECT_NEAR(oneRow, measuredSize(preview->content()).height(), 1) << "fitted once laid out";

    // Rows arrive one by one; each change restarts the wait.
    f.controller.preview(f.base(), true, f.rows(2));
    ViewHarness<QWidget>::settle();
    f.clock.advance(0.1);
    f.controller.preview(f.base(), true, f.rows(3));
    ViewHarness<QWidget>::settle();
    f.clock.advance(0.1);
    EXPECT_EQ(preview->contentFrame().height(), oneRow) << "0.1 s after the last change";
    f.clock.advance(0.06);
    const QRectF threeRows = preview->contentFrame();
    EXPECT_GT(threeRows.height(), oneRow);
    EXPECT_NEAR(threeRows.height(), measuredSize(preview->content()).height(), 1);
    const QRectF screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.adjusted(16, 16, -16, -16).contains(threeRows))
        << "kept 16 in from the screen's edges";
    ViewHarness<QWidget>::settle();
    EXPECT_FALSE(saveSnapshot(*preview->content(), "menu-bar-panel-preview-three-rows").isEmpty());

    // And it shrinks again when the list does.
    f.controller.preview(f.base(), true, f.rows(1));
    ViewHarness<QWidget>::settle();
    f.clock.advance(0.14);
    EXPECT_EQ(preview->contentFrame(), threeRows);
    f.clock.advance(0.02);
    EXPECT_NEAR(preview->contentFrame().height(), oneRow, 1);

    // A replaced preview leaves no pending resize behind.
    f.controller.preview(f.base(), true, f.rows(4));
    FloatingPanel* second = window.showPreview();
    const QRectF shown = second->contentFrame();
    f.clock.advance(1);
    EXPECT_EQ(second->contentFrame(), shown);
}

TEST(MenuBarPanel, ItsClocksTickOnlyWhileItShows) {
    Fixture f;
    f.controller.preview(f.base(), true, {});
    auto panel = std::make_unique<MenuBarPanel>(f.controller, f.hero());
    EXPECT_FALSE(f.controller.isTicking()) << "made, not shown";
    panel->show();
    EXPECT_TRUE(f.controller.isTicking());
    panel->hide();
    EXPECT_FALSE(f.controller.isTicking());
    panel->show();
    panel.reset();
    EXPECT_FALSE(f.controller.isTicking()) << "a panel that goes while shown lets go";
}

// The panel as the tray opens it on a 1366×768 screen, listening with recent calls and recording,
// in light and dark at 100, 150 and 200 %: its geometry read from its widgets.
TEST(MenuBarPanelPictures, ThePanelFitsTheLaptopScreenAtEveryScale) {
    QString why;
    ASSERT_TRUE(onLaptopScreen(&why)) << why.toStdString();
    for (const PictureCase& picture : pictureCases()) {
        PictureScope scope(picture);
        for (const bool recording : {false, true}) {
            Fixture f;
            f.preferences.setTextScale(picture.factor);
            HeroContent::Inputs inputs = f.base();
            if (recording) {
                inputs.recording = f.recording();
                inputs.callsInProgress = {zoom, slack};
            }
            f.controller.preview(inputs, true, f.rows(4));
            MenuBarPanelWindow window(f.windowServices());
            window.open();
            ASSERT_TRUE(window.isOpen());
            const QString name = QStringLiteral("menu-bar-panel-%1-%2")
                                     .arg(recording ? "recording" : "listening", picture.suffix());
            const QStringList faults = takePicture(*window.popup(), name);
            EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << "\n" << faults.join('\n').toStdString();
        }
    }
}

// The hero's swap on a manual clock: the old hero fades as a picture where it stood while the new
// one rises 8 into place, with Motion::state; a saved hero that comes on screen bounces its check
// mark once, 0.15 s later. Under reduced motion the swap only fades and nothing bounces.
TEST(MenuBarPanel, AHeroSwapFadesTheOldHeroAndRaisesTheNewOneAndASavedHeroBouncesOnce) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        Fixture f;
        ManualMotion motion(&f.clock);
        motion.desktop.setReducesMotion(reduce);
        f.controller.preview(f.base(), true, {});
        ViewHarness<MenuBarPanel> h(f.controller, f.hero());
        const auto pictures = [&] {
            int count = 0;
            for (QWidget* child : h.view().findChildren<QWidget*>())
                count += child->property("corvane.leavingPicture").toBool() && child->isVisible();
            return count;
        };
        auto recording = f.base();
        recording.recording = f.recording();
        f.controller.preview(recording, true, {});
        HeroBlock* hero = h.view().hero();
        ASSERT_EQ(hero->content().state, HeroState::recording);
        EXPECT_EQ(pictures(), 1) << "the listening hero fades where it stood";
        const MotionEffect* effect = MotionEffect::find(hero);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->combined(), (TransitionLook{0, QPointF(0, reduce ? 0 : 8), 1}));
        const Motion animation = reduce ? Motion::reduced : Motion::state;
        motion.clock.advance(animation.duration() / 2);
        EXPECT_GT(effect->combined().opacity, 0);
        EXPECT_LT(effect->combined().opacity, 1);
        if (!reduce) {
            EXPECT_GT(effect->combined().offset.y(), 0);
            EXPECT_LT(effect->combined().offset.y(), 8);
        }
        motion.clock.advance(animation.duration() / 2 + TransitionPlayer::frameInterval);
        EXPECT_EQ(effect->combined(), TransitionLook{});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(pictures(), 0);
        // The same state again (a clock tick) swaps nothing.
        f.clock.advance(1);
        f.controller.preview(recording, true, {});
        EXPECT_EQ(h.view().hero(), hero);
        EXPECT_NE(qobject_cast<NumericTextLabel*>(hero->line()), nullptr) << "only the clock's digits roll";

        auto saved = f.base();
        saved.savedMoment = SavedMoment{
            "call-1", "Zoom", false, std::nullopt, 754, f.clock.now(), SavedMoment::Outcome::writingNotes};
        f.controller.preview(saved, true, {});
        ASSERT_EQ(h.view().hero()->content().state, HeroState::saved);
        EXPECT_EQ(h.view().savedBounces(), 1);
        QWidget* mark = h.view().hero()->findChild<QWidget*>("hero-symbol");
        motion.clock.advance(0.15 + 0.15);
        const double lift = MotionEffect::of(mark)->look(MotionEffect::Layer::bounce).offset.y();
        if (reduce)
            EXPECT_EQ(lift, 0) << "no bounce under reduced motion";
        else
            EXPECT_NEAR(lift, -2, 0.1) << "up 2 at the top of its bounce";
        motion.settle();
        EXPECT_EQ(MotionEffect::of(mark)->combined(), TransitionLook{});
        EXPECT_EQ(h.view().savedBounces(), 1) << "once for the hero that came";
        EXPECT_EQ(motion.player.running(), 0);
        EXPECT_FALSE(motion.player.isTicking()) << "no timer of the motion layer runs once motion has ended";
    }
}

// The recent list keeps each call's row: a new call's row slides down from above while the
// others move down to make room, a removed one fades where it stood. Under reduced motion the
// list changes at once.
TEST(MenuBarPanel, TheRecentRowsReflowANewRowComesFromTheTopAndAGoneOneFadesInPlace) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        Fixture f;
        ManualMotion motion(&f.clock);
        motion.desktop.setReducesMotion(reduce);
        auto rows = f.rows(3);
        f.controller.preview(f.base(), true, rows);
        ViewHarness<MenuBarPanel> h(f.controller, f.hero());
        h.view().adjustSize();
        ViewHarness<MenuBarPanel>::settle();
        QAbstractButton* second = h.view().recentRows()[1];
        const int secondY = second->y();
        const int rowHeight = h.view().recentRows()[0]->height();

        // A new call on top; the last one goes.
        MenuBarPanelController::RecentRow fresh = rows[2];
        fresh.id = "call-new";
        fresh.title = "Design review";
        rows.prepend(fresh);
        rows.removeLast();
        f.controller.preview(f.base(), true, rows);
        ASSERT_EQ(h.view().recentRows().size(), 3);
        EXPECT_EQ(h.view().recentRows()[2], second) << "the call keeps its row";
        QAbstractButton* added = h.view().recentRows()[0];
        if (reduce) {
            EXPECT_EQ(motion.player.running(), 0);
            EXPECT_EQ(MotionEffect::find(added), nullptr);
            continue;
        }
        const auto look = [](QWidget* w) { return MotionEffect::of(w)->combined(); };
        EXPECT_EQ(look(added).offset, QPointF(0, -added->height())) << "from one row height above";
        EXPECT_EQ(look(added).opacity, 0);
        EXPECT_EQ(look(second).offset, QPointF(0, secondY - second->y())) << "moves from where it stood";
        EXPECT_LT(second->y() - secondY, rowHeight + 1);
        motion.clock.advance(Motion::listChange.duration() / 2);
        EXPECT_GT(look(added).opacity, 0.5) << "the list's curve is past half way at half time";
        EXPECT_GT(look(added).offset.y(), -added->height());
        motion.settle();
        EXPECT_EQ(look(added), TransitionLook{});
        EXPECT_EQ(look(second), TransitionLook{});
        EXPECT_FALSE(motion.player.isTicking());
    }
}
