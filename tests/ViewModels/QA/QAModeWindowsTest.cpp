// QA mode on a simulated desktop: the display it keeps to, windows placed once and put back, and
// the focus sentinel's log and hand-back.
#include "GateTestLog.h"

#include "Platform/Simulated/SimDisplayList.h"
#include "Platform/Simulated/SimFrontmostApplication.h"
#include "Support/Foundation/ManualClock.h"
#include "UI/ViewModels/QA/QAModeWindows.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace corvane;

namespace {
const Display builtIn{"Built-in Display", {0, 0, 1512, 982}, {0, 25, 1512, 957}};
const Display side{"Side Display", {1512, 0, 1400, 900}, {1512, 0, 1400, 900}};
const FrontmostWindow browser{7, 200, "Browser"};

struct Harness {
    SimDisplayList displays;
    SimFrontmostApplication desktop;
    ManualClock clock;
    bool active = false;
    std::optional<QString> key;
    std::unique_ptr<QAModeWindows> qa;

    explicit Harness(QString windowSize = {}, QString wanted = {}, bool qaMode = true) {
        displays.list = {builtIn, side};
        displays.at = QPoint(200, 200);
        QAModeWindows::Services s;
        s.displays = &displays;
        s.frontmost = &desktop;
        s.timers = &clock;
        s.clock = &clock;
        s.ownPid = 100;
        s.applicationIsActive = [this] { return active; };
        s.keyWindowTitle = [this] { return key; };
        s.qaMode = qaMode;
        s.testVariablesAreSet = true;
        s.wantedScreen = std::move(wanted);
        s.windowSize = std::move(windowSize);
        qa = std::make_unique<QAModeWindows>(std::move(s));
    }
};

void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
} // namespace

TEST(QAModeWindows, CentresEachWindowOnceOnTheQADisplayAndPutsItBackWhenItMoves) {
    Harness h("1280x800");
    // Frameless: the offscreen platform puts a frame around others, outside their geometry.
    QWindow calls;
    calls.setFlags(Qt::FramelessWindowHint);
    calls.setTitle("Calls");
    calls.setMinimumSize(QSize(900, 600));
    calls.resize(700, 500);
    QWindow untitled;
    untitled.setFlags(Qt::FramelessWindowHint);
    untitled.setMaximumSize(QSize(400, 300));
    untitled.resize(200, 100);

    h.qa->place(&calls);
    untitled.show();
    h.qa->place(&untitled);
    EXPECT_EQ(test::countLines("placed Calls"), 0) << "a window not shown yet is centred once it shows";
    calls.show();
    settle();
    EXPECT_EQ(calls.geometry(), QRect(1572, 50, 1280, 800))
        << "the requested size, centred on the side display";
    EXPECT_EQ(untitled.geometry(), QRect(2012, 300, 400, 300)) << "clamped to its own limits";

    h.qa->place(&calls); // shown again
    calls.setPosition(10, 10);
    settle();
    EXPECT_EQ(calls.geometry(), QRect(1572, 50, 1280, 800)) << "put back";
    settle();
    EXPECT_EQ(test::appLogLines(),
              (QStringList{
                  "INFO qa mode: placed a window on Side Display at (2012.0, 300.0, 400.0, 300.0)",
                  "INFO qa mode: placed Calls on Side Display at (1572.0, 50.0, 1280.0, 800.0)",
                  "INFO qa mode: Calls moved on its own to (10.0, 10.0, 1280.0, 800.0), putting "
                  "it back",
                  "INFO qa mode: placed Calls on Side Display at (1572.0, 50.0, 1280.0, 800.0)",
              }));
}

TEST(QAModeWindows, KeepsItsOwnSizeClampedToTheDisplayAndForgetsWindowsThatAreGone) {
    Harness h("1280X800", "built");
    auto first = std::make_unique<QWindow>();
    first->setFlags(Qt::FramelessWindowHint);
    first->setTitle("Big");
    first->resize(3000, 500);
    first->show();
    h.qa->place(first.get());
    EXPECT_EQ(first->geometry(), QRect(0, 254, 1512, 500))
        << "no size asked for; the work area's width at most";
    EXPECT_TRUE(h.qa->hasPlaced(first.get()));
    first.reset();
    auto second = std::make_unique<QWindow>();
    second->setFlags(Qt::FramelessWindowHint);
    second->resize(100, 100);
    second->show();
    h.qa->place(second.get());
    EXPECT_TRUE(h.qa->hasPlaced(second.get())) << "a new window, wherever it lives, is placed";
    EXPECT_EQ(test::countLines("on Built-in Display at (706.0, 454.0, 100.0, 100.0)"), 1);

    Harness off({}, {}, false);
    QWindow window;
    off.qa->place(&window);
    EXPECT_FALSE(off.qa->hasPlaced(&window)) << "outside QA mode nothing is placed";
    EXPECT_EQ(off.qa->screen(), std::nullopt);
}

TEST(QAModeWindows, TheSentinelLogsEveryActivationAndHandsTheFocusBackToTheOwner) {
    Harness h;
    h.qa->announce();
    h.active = true;
    h.key = QString("Calls");
    h.qa->didBecomeActive();
    EXPECT_TRUE(h.desktop.activated.isEmpty()) << "no owner seen yet";

    h.desktop.front = FrontmostWindow{9, 100, "Calls"}; // ourselves
    h.qa->rememberOwnersApplication();
    EXPECT_EQ(h.qa->ownersApplication(), std::nullopt);
    h.desktop.front = browser;
    h.clock.advance(1);
    EXPECT_EQ(h.qa->ownersApplication(), browser) << "the poll notes the owner's application";
    h.desktop.front = FrontmostWindow{9, 100, "Calls"};
    h.clock.advance(1);
    EXPECT_EQ(h.qa->ownersApplication(), browser) << "never this process";

    h.qa->didBecomeActive();
    EXPECT_EQ(h.desktop.activated, QList<FrontmostWindow>{browser});

    h.active = false;
    h.key.reset();
    h.qa->didBecomeActive();
    const QString took = "ERROR qa mode: this instance became active and took the focus, NSApp.isActive: ";
    const QStringList lines = test::appLogLines();
    ASSERT_EQ(lines.size(), 7) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("INFO qa mode: CORVANE_TEST_ variables are set, so this instance never"));
    EXPECT_TRUE(lines[0].endsWith("keeps every window and panel on Side Display"));
    EXPECT_EQ(lines.mid(1),
              (QStringList{
                  took + "true, key window: Calls, no mouse or key event, so nobody clicked it",
                  "INFO qa mode: leaving the focus where it is, no other app has been seen in front",
                  took + "true, key window: Calls, no mouse or key event, so nobody clicked it",
                  "INFO qa mode: handed the focus back to Browser, which the system accepted",
                  took + "false, key window: no key window, no mouse or key event, so nobody clicked it",
                  "INFO qa mode: leaving the focus where it is, AppKit does not report it active, so "
                  "this was the in-process drill",
              }));
}

TEST(QAModeWindows, AClickOrKeyJustBeforeTheActivationIsTheOwnersDoing) {
    Harness h;
    h.desktop.front = browser;
    h.qa->rememberOwnersApplication();
    h.qa->announce();
    h.active = true;
    QWindow window;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    h.clock.advance(0.5);
    h.qa->didBecomeActive();
    QKeyEvent key(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &key);
    h.clock.advance(5);
    h.qa->didBecomeActive(); // the key was long before
    EXPECT_EQ(test::countLines("no key window, right mouse down event"), 1);
    EXPECT_EQ(test::countLines("leaving the focus where it is, the owner clicked it on purpose"), 1);
    EXPECT_EQ(test::countLines("no key window, no mouse or key event, so nobody clicked it"), 1);
    EXPECT_EQ(h.desktop.activated, QList<FrontmostWindow>{browser});

    QEvent other(QEvent::FocusIn);
    EXPECT_EQ(QAModeWindows::inputEventName(other), std::nullopt);
    QMouseEvent middle(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::MiddleButton, Qt::NoButton,
                       Qt::NoModifier);
    EXPECT_EQ(QAModeWindows::inputEventName(middle), "other mouse up");
}
