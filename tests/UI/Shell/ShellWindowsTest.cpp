// The three main windows as shells: titles, accessible names, sizes, the main menu on each, and a
// PNG of each for a person to look at.
#include "ViewGeometry.h"
#include "ViewTestSupport.h"

#include "UI/Shell/AppWindows.h"
#include "UI/Shell/MainMenuBar.h"
#include "UI/ViewModels/Shell/MainMenuCommands.h"
#include "UI/ViewModels/Shell/WindowPlacement.h"

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

TEST(ShellWindows, EachShellHasItsTitleSizesAndTheMainMenu) {
    FocusedCommandTargets targets;
    MainMenuCommands commands(idleMenuHost(), targets);
    struct Case {
        AppWindow window;
        QString title;
        QSize minimum;
        QSize preferred;
    };
    const Case cases[] = {{AppWindow::calls, "Calls", {960, 600}, {1080, 700}},
                          {AppWindow::setup, "Welcome to Corvane", {560, 600}, {560, 600}},
                          {AppWindow::settings, "Corvane Settings", {620, 600}, {620, 600}}};
    for (const Case& c : cases) {
        for (Appearance appearance : {Appearance::light, Appearance::dark}) {
            ViewHarness<ShellWindow> h(AppWindows::shape(c.window));
            setAppearance(appearance);
            h.view().setMenuBar(MainMenuBar::build(commands, &h.view()));
            h.settle();
            EXPECT_EQ(h.view().windowTitle(), c.title);
            EXPECT_EQ(h.view().accessibleName(), c.title);
            // Never larger than the screen (the test's is 800 × 600).
            const QSize screen = h.view().screen()->availableGeometry().size();
            EXPECT_EQ(h.view().minimumSize(), c.minimum.boundedTo(screen)) << c.title.toStdString();
            EXPECT_EQ(h.view().size(), c.preferred.boundedTo(screen)) << c.title.toStdString();

            const auto tree = h.tree();
            ASSERT_FALSE(tree.empty());
            EXPECT_EQ(tree.front().name, c.title);
            QStringList menus;
            for (const auto& node : tree) {
                if (node.role == "MenuItem" && node.depth == 2)
                    menus << node.name;
            }
            EXPECT_EQ(menus, (QStringList{"Corvane", "File", "Edit", "View", "Call", "Help"}))
                << h.describe().toStdString();
            const QStringList lines = MainMenuBar::dump(*h.view().menuBar());
            EXPECT_TRUE(lines.contains("qa menu: Corvane > Quit Corvane [Ctrl+Q]"))
                << lines.join('\n').toStdString();
            EXPECT_TRUE(lines.contains("qa menu: File > Import Audio… [Ctrl+Shift+I]"));
            EXPECT_TRUE(lines.contains("qa menu: File > ---"));
            EXPECT_TRUE(lines.contains("qa menu: Edit > Find… [Ctrl+F] (disabled)"));
            EXPECT_TRUE(lines.contains(
                QString::fromUtf8("qa menu: Call > Playback Speed > 1× (disabled) (checked)")));
            EXPECT_TRUE(lines.contains("qa menu: Help > Terms of Service"));

            const QString name = rawValue(c.window) + (appearance == Appearance::dark ? "-dark" : "-light");
            if (c.window == AppWindow::calls) {
                // The Call menu, with its symbols, as it drops down.
                QMenu* call = h.view().menuBar()->actions()[4]->menu();
                call->popup(h.view().mapToGlobal(QPoint(0, 0)));
                h.settle();
                EXPECT_GT(saveSnapshot(*call, "menu-call-" + name).size(), 0);
                call->hide();
            }
            const QString png = h.snapshot("shell-" + name);
            EXPECT_TRUE(QFileInfo(png).size() > 0) << png.toStdString();
        }
    }
}

TEST(ShellWindows, TheCallsWindowFitsASmallScreenAndIsCentredOnALargeOne) {
    EXPECT_EQ(AppWindows::initialFrame(AppWindow::calls, QRect(0, 0, 900, 650)), QRect(0, 0, 900, 650));
    EXPECT_EQ(AppWindows::initialFrame(AppWindow::calls, QRect(0, 30, 2560, 1410)),
              QRect(740, 385, 1080, 700));
    EXPECT_EQ(AppWindows::initialFrame(AppWindow::calls, QRect(1920, 0, 1000, 1200)),
              QRect(1920, 250, 1000, 700));
    EXPECT_EQ(AppWindows::initialFrame(AppWindow::setup, QRect(0, 0, 1280, 800)), QRect(360, 100, 560, 600));
}
