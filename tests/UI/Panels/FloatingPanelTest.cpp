// The floating panel window offscreen: its flags and frames, its surface, the click guard and key
// handling, resizing, the pill drag, and pictures of each kind.
#include "TestSupport.h"
#include "UI/Design/DesignTestSupport.h"

#include "Platform/Simulated/SimulatedDisplaySettings.h"
#include "Platform/Simulated/SimulatedFloatingWindows.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/ManualClock.h"
#include "UI/Design/DisplayOptionsSource.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/Panels/FloatingPanel.h"
#include "UI/Panels/PanelMeasure.h"
#include "UI/Panels/PanelStandIns.h"
#include "UI/Panels/PanelSurface.h"
#include "UI/ViewModels/Panels/FloatingPanels.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
struct Panels : testing::Test {
    ManualClock clock;
    SimulatedFloatingWindows windows{true};
    SimulatedDisplaySettings desktop;
    MotionPolicy policy{desktop, DisplayOptions{}};
    QStringList clicks;
    QStringList activated;
    std::function<void(QWidget*)> recordActivation = [this](QWidget* w) { activated << w->objectName(); };

    void SetUp() override { policy.makeShared(); }

    std::unique_ptr<FloatingPanel> notice(bool qaMode = false, FloatingWindows* system = nullptr) {
        return std::make_unique<FloatingPanel>(
            standInCard("Transcript ready", "Open", [this] { clicks << "notice"; }), true, false,
            FloatingPanel::Services{&clock, &clock, system ? system : &windows, qaMode, recordActivation});
    }
    std::unique_ptr<FloatingPanel> pill() {
        return std::make_unique<FloatingPanel>(
            standInPill("Recording 00:42", [this] { clicks << "pill"; }), false, true,
            FloatingPanel::Services{&clock, &clock, &windows, false, recordActivation});
    }
};

void mouse(FloatingPanel& panel, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, at, panel.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.windowHandle(), &event);
}

// At a screen position, wherever the window is by then.
void mouseOnScreen(FloatingPanel& panel, QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
    mouse(panel, type, global - QPointF(panel.mapToGlobal(QPoint(0, 0))), buttons);
}

void click(FloatingPanel& panel, QPointF at) {
    mouse(panel, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(panel, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

QPointF buttonCentre(FloatingPanel& panel) {
    auto* button = panel.content()->findChild<QPushButton*>();
    return QPointF(button->mapTo(&panel, button->rect().center()));
}

// What the window shows: transparent where nothing is drawn, as with a compositor.
QImage picture(QWidget& window) {
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QString appLog() {
    Log::waitUntilWritten();
    return QString::fromUtf8(test::readFile(QDir(test::home()).filePath("logs/app.log")));
}
} // namespace

TEST_F(Panels, EachKindIsAToolWindowEightPixelsTallerThanItsCardAtTheDefaultOrigin) {
    auto card = notice();
    auto row = pill();
    for (FloatingPanel* panel : {card.get(), row.get()}) {
        const Qt::WindowFlags flags = panel->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::Tool));
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(flags.testFlag(Qt::WindowDoesNotAcceptFocus), !panel->allowsKey());
        EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_FALSE(panel->isVisible()) << "built, not shown";

        const QSize measured = measuredSize(panel->content());
        const QRectF frame = panel->contentFrame();
        EXPECT_EQ(frame.size(), QSizeF(measured));
        EXPECT_EQ(panel->height(), measured.height() + FloatingPanel::band);
        EXPECT_EQ(frame.topLeft(), FloatingPanels::origin(frame.size()));
        EXPECT_EQ(FloatingPanel::windowFrame(frame),
                  QRectF(frame.x(), frame.y() - 8, frame.width(), frame.height() + 8));
        EXPECT_EQ(FloatingPanel::contentFrameOf(FloatingPanel::windowFrame(frame)), frame);

        // The window system: above everything, keyboard only where allowed, the band lets clicks through.
        const auto& asked = windows.windows.at(FloatingWindows::WindowId(panel->winId()));
        EXPECT_GE(asked.configured, 1);
        EXPECT_EQ(asked.takesKeyboard, panel->allowsKey());
        EXPECT_EQ(asked.inputRegion, std::vector<QRect>{QRect(0, 0, panel->width(), panel->height() - 8)});
        EXPECT_TRUE(asked.outline.empty()) << "translucent with a compositor";
        EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    }
    EXPECT_EQ(FloatingPanel::contentFrameOf({0, 0, 10, 5}).height(), 0);

    // Without a compositor: opaque, outlined by the rounded card.
    SimulatedFloatingWindows bare(false);
    auto opaque = notice(false, &bare);
    EXPECT_FALSE(opaque->testAttribute(Qt::WA_TranslucentBackground));
    const auto& outline = bare.windows.at(FloatingWindows::WindowId(opaque->winId())).outline;
    ASSERT_FALSE(outline.empty());
    const QRegion region = [&] {
        QRegion r;
        for (const QRect& rect : outline)
            r += rect;
        return r;
    }();
    EXPECT_FALSE(region.contains(QPoint(0, 0))) << "the rounded corner is left out";
    EXPECT_TRUE(region.contains(QPoint(opaque->width() / 2, 1)));
    EXPECT_FALSE(region.contains(QPoint(opaque->width() / 2, opaque->height() - 2))) << "nor the band";
}

TEST_F(Panels, TheSurfaceKeepsItsContentAtItsIdealSizeAndDrawsAnEdgeInsideTheCard) {
    EXPECT_EQ(PanelSurface::cornerRadius, 18);
    EXPECT_EQ(PanelSurface::edgeWidth(DisplayOptions{}), 1.0);
    EXPECT_EQ(PanelSurface::edgeWidth(DisplayOptions{false, true, false, false}), 1.5);
    const QPalette palette = test::lightPalette();
    EXPECT_EQ(PanelSurface::background(palette, DisplayOptions{}, true).alpha(), 235);
    EXPECT_EQ(PanelSurface::background(palette, DisplayOptions{}, false).alpha(), 255);
    QProcessEnvironment reduced;
    reduced.insert("CORVANE_TEST_REDUCE_TRANSPARENCY", "1");
    EXPECT_EQ(PanelSurface::background(palette, DisplayOptions::forcedBy(reduced), true).alpha(), 255)
        << "opaque under reduced transparency";

    auto panel = notice();
    panel->present();
    clock.advance(2);
    PanelSurface* surface = panel->surface();
    const QSize ideal = measuredSize(panel->content());
    surface->resize(ideal + QSize(40, 30));
    EXPECT_EQ(panel->content()->geometry(), QRect(QPoint(40, 30), ideal)) << "bottom-right, unstretched";
    surface->resize(ideal);

    for (bool contrast : {false, true}) {
        SimulatedDisplaySettings settings;
        settings.setIncreasesContrast(contrast);
        DisplayOptionsSource source(settings, DisplayOptions{});
        source.makeCurrent();
        surface->setPalette(palette);
        const QImage image = surface->snapshot().toImage();
        const int middle = image.width() / 2;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "outside the rounded corner";
        // The edge lies inside the card: its first row is drawn, darker than the card below it.
        const QColor edge = image.pixelColor(middle, 0);
        const QColor inside = image.pixelColor(middle, 6);
        EXPECT_GT(edge.alpha(), 0);
        EXPECT_LT(edge.lightness(), inside.lightness());
        if (contrast) {
            EXPECT_LT(image.pixelColor(middle, 1).lightness(), inside.lightness()) << "1.5 px reaches row 1";
        }
    }
}

TEST_F(Panels, AClickSoonAfterPresentationIsDroppedAndALaterOneTakesTheKeyboard) {
    auto panel = notice();
    panel->present();
    clock.advance(0.2);
    click(*panel, buttonCentre(*panel));
    EXPECT_TRUE(clicks.isEmpty()) << "0.2 s after presentation";

    // The wall clock set back an hour changes nothing: the guard runs on the monotonic clock.
    clock.setNow(addingSeconds(clock.now(), -3600));
    clock.advance(0.1);
    click(*panel, buttonCentre(*panel));
    EXPECT_EQ(clicks, QStringList{"notice"});
    EXPECT_EQ(activated.size(), 1) << "the panel took the keyboard";
    EXPECT_FALSE(appLog().contains("qa mode: a panel asked for the keyboard")) << appLog().toStdString();

    // Presenting again restarts the guard.
    panel->markPresented();
    click(*panel, buttonCentre(*panel));
    EXPECT_EQ(clicks.size(), 1);
}

TEST_F(Panels, InQAModeAPanelRefusesTheKeyboardAndThePillNeverTakesIt) {
    auto panel = notice(true);
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        << "nothing activates it on a press";
    EXPECT_FALSE(windows.windows.at(FloatingWindows::WindowId(panel->winId())).takesKeyboard);
    panel->present();
    clock.advance(0.3);
    click(*panel, buttonCentre(*panel));
    EXPECT_EQ(clicks, QStringList{"notice"});
    panel->makeKey();
    EXPECT_TRUE(activated.isEmpty());
    EXPECT_EQ(appLog().count("INFO qa mode: a panel asked for the keyboard and was refused"), 2);

    auto row = pill();
    row->present();
    clock.advance(0.3);
    click(*row, buttonCentre(*row));
    EXPECT_EQ(clicks, (QStringList{"notice", "pill"}));
    row->makeKey();
    EXPECT_TRUE(activated.isEmpty());
    EXPECT_EQ(appLog().count("qa mode:"), 2) << "the pill asks for nothing";
}

TEST_F(Panels, APillPressMovedThreePixelsIsAClickAndTwelveMovesTheWindow) {
    auto row = pill();
    row->present();
    clock.advance(0.3);
    const QPointF at = buttonCentre(*row);
    const QPoint origin = row->pos();
    mouse(*row, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(*row, QEvent::MouseMove, at + QPointF(3, 0), Qt::LeftButton);
    mouse(*row, QEvent::MouseButtonRelease, at + QPointF(3, 0), Qt::NoButton);
    EXPECT_EQ(clicks, QStringList{"pill"});
    EXPECT_EQ(row->pos(), origin);

    // No window manager offscreen: the panel follows the pointer itself.
    const QPointF screenAt = at + QPointF(row->mapToGlobal(QPoint(0, 0)));
    mouseOnScreen(*row, QEvent::MouseButtonPress, screenAt, Qt::LeftButton);
    mouseOnScreen(*row, QEvent::MouseMove, screenAt + QPointF(-12, 0), Qt::LeftButton);
    mouseOnScreen(*row, QEvent::MouseMove, screenAt + QPointF(-40, -20), Qt::LeftButton);
    mouseOnScreen(*row, QEvent::MouseButtonRelease, screenAt + QPointF(-40, -20), Qt::NoButton);
    EXPECT_EQ(clicks, QStringList{"pill"}) << "a drag is no click";
    EXPECT_EQ(row->pos(), origin + QPoint(-28, -20)) << "following the pointer from where the drag began";
    EXPECT_FALSE(row->content()->findChild<QPushButton*>()->isDown());

    // The next press is an ordinary click again.
    const QPointF moved = buttonCentre(*row);
    click(*row, moved);
    EXPECT_EQ(clicks, (QStringList{"pill", "pill"}));
}

TEST_F(Panels, ResizeMovesOnlyForChangesBeyondOnePixelAndKeepsTheBottomRightCorner) {
    auto panel = notice();
    QWidget* content = panel->content();
    const QRectF start = panel->contentFrame();
    content->setFixedSize(content->width() + 1, content->height() + 1);
    EXPECT_EQ(panel->resize(WindowMotion::instant, 8), start);
    EXPECT_EQ(panel->contentFrame(), start);

    content->setFixedSize(int(start.width()) + 2, int(start.height()) + 2);
    const QRectF grown = panel->resize(WindowMotion::instant, 8);
    EXPECT_EQ(grown.size(), start.size() + QSizeF(2, 2));
    EXPECT_EQ(grown.x() + grown.width(), start.x() + start.width());
    EXPECT_EQ(grown.y(), start.y()) << "grows upward and to the left";
    EXPECT_EQ(panel->contentFrame(), grown);

    // A placing function always places, even at the same size.
    const QRectF placed =
        panel->resize(WindowMotion::instant, 8, [](QSizeF size) { return QRectF(QPointF(100, 100), size); });
    EXPECT_EQ(placed.topLeft(), QPointF(100, 100));
    EXPECT_EQ(panel->contentFrame(), placed);
    // Kept on screen with the inset.
    const QRectF kept =
        panel->resize(WindowMotion::instant, 8, [](QSizeF size) { return QRectF(QPointF(-500, 3), size); });
    EXPECT_EQ(kept.topLeft(),
              FloatingPanels::keptOnScreen(QRectF(QPointF(-500, 3), kept.size()), 8).topLeft());

    // Content that measures zero high never resizes.
    content->setFixedSize(200, 0);
    EXPECT_EQ(panel->resize(WindowMotion::instant, 8), kept);

    // Moving and clamping.
    panel->move(QPointF(50, 60), false);
    EXPECT_EQ(panel->contentFrame().topLeft(), QPointF(50, 60));
    panel->move(QPointF(-300, 60), false);
    EXPECT_EQ(panel->clamp(8).x(), 8);
    EXPECT_EQ(panel->contentFrame().x(), 8);
}

TEST_F(Panels, PicturesOfEachKindInLightAndDarkAndOfTheEnterPhases) {
    struct Kind {
        const char* name;
        std::unique_ptr<FloatingPanel> panel;
    };
    std::vector<Kind> kinds;
    kinds.push_back({"notice", notice()});
    kinds.push_back({"compact-notice", std::make_unique<FloatingPanel>(
                                           standInCard("Call in Zoom", "Record", {}), true, false,
                                           FloatingPanel::Services{&clock, &clock, &windows, false, {}})});
    kinds.push_back({"pill", pill()});
    for (auto& kind : kinds) {
        for (const auto& [look, palette] :
             {std::pair{"light", test::lightPalette()}, {"dark", test::darkPalette()}}) {
            kind.panel->setPalette(palette);
            kind.panel->present();
            clock.advance(2);
            const QImage image = picture(*kind.panel);
            EXPECT_TRUE(image.save(test::galleryPath(QStringLiteral("panel-%1-%2").arg(kind.name, look))));
            // The card at 92 % where a compositor shows what lies behind.
            EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 235) << kind.name;
        }
    }
    FloatingPanel& panel = *kinds[0].panel;
    panel.setPalette(test::lightPalette());
    panel.present();
    const QImage start = picture(panel);
    clock.advance(0);
    clock.advance(0.06);
    const QImage midway = picture(panel);
    clock.advance(2);
    const QImage settled = picture(panel);
    EXPECT_TRUE(start.save(test::galleryPath("panel-enter-1-start")));
    EXPECT_TRUE(midway.save(test::galleryPath("panel-enter-2-midway")));
    EXPECT_TRUE(settled.save(test::galleryPath("panel-enter-3-settled")));
    const QPoint centre(start.width() / 2, start.height() / 2);
    EXPECT_EQ(qAlpha(start.pixel(centre)), 0) << "the card starts invisible";
    EXPECT_GT(qAlpha(midway.pixel(centre)), 0);
    EXPECT_LT(qAlpha(midway.pixel(centre)), 235);
    EXPECT_EQ(qAlpha(settled.pixel(centre)), 235);
}
