// The shortcuts sheet: the table's order and groups, Done by Return and Escape, the fixed key
// column, and every key text agreeing with what the main menu binds.
#include "ViewTestSupport.h"

#include "UI/Design/DesignFont.h"
#include "UI/Detail/KeyboardShortcutsSheet.h"
#include "UI/ViewModels/Shell/MainMenuCommands.h"

#include "Support/Foundation/L10n.h"

#include <QKeyEvent>
#include <QLabel>
#include <map>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

using Sheet = KeyboardShortcutsSheet;

TEST(KeyboardShortcutsSheet, TheTableKeepsItsOrderAndGroups) {
    QStringList left, right, actions;
    for (const auto& g : Sheet::leftColumn())
        left << g.menu;
    for (const auto& g : Sheet::rightColumn())
        right << g.menu;
    EXPECT_EQ(left, (QStringList{"File", "Edit", "View", "Corvane and Help"}));
    EXPECT_EQ(right, (QStringList{"Call", "In the window"}));
    int rows = 0;
    for (const auto* column : {&Sheet::leftColumn(), &Sheet::rightColumn()})
        for (const auto& g : *column)
            for (const auto& r : g.rows) {
                ++rows;
                actions << r.action;
            }
    EXPECT_EQ(rows, 27);
    EXPECT_EQ(actions.first(), "Import Audio…");
    EXPECT_EQ(actions.indexOf("Play or Pause"), 22) << "the two Space rows keep their places";
    EXPECT_EQ(actions.indexOf("Toggle an action item"), 24);
    EXPECT_EQ(actions.last(), "Close the find bar, search or sheet");
}

TEST(KeyboardShortcutsSheet, EveryKeyTextAgreesWithTheMainMenu) {
    FocusedCommandTargets targets;
    MainMenuCommands::Host host;
    host.updaterHasController = [] { return false; };
    host.canCheckForUpdates = [] { return false; };
    host.isRecording = [] { return false; };
    MainMenuCommands commands(host, targets);
    // Two rows name an item whose title changes with what it would do.
    const std::map<QString, QString> itemOf{{"Undo Move to Trash", "Undo"},
                                            {"Show or Hide Sidebar", "Hide Sidebar"}};
    int compared = 0;
    for (const auto* column : {&Sheet::leftColumn(), &Sheet::rightColumn()})
        for (const auto& g : *column)
            for (const auto& r : g.rows) {
                const auto renamed = itemOf.find(r.action);
                QAction* action =
                    commands.action(renamed == itemOf.end() ? QString(r.action) : renamed->second);
                if (!action || action->shortcut().isEmpty())
                    continue;
                ++compared;
                QString expected = action->shortcut().toString(QKeySequence::NativeText);
                if (QString(r.action) == "Keyboard Shortcuts")
                    expected += " or ?"; // the transcript's own "?" beside the menu's key
                EXPECT_EQ(L10n::text(r.keys), expected) << r.action;
            }
    EXPECT_GE(compared, 20);
}

TEST(KeyboardShortcutsSheet, DoneByReturnOrEscapeOnceAndAFixedKeyColumn) {
    Design::overrideFontRatio(1.0);
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        int done = 0;
        ViewHarness<Sheet> h([&] { ++done; });
        EXPECT_EQ(h.view().windowTitle(), "Keyboard Shortcuts");
        bool titleHeading = false;
        for (const auto& node : h.tree())
            titleHeading |= node.role == "Heading" && node.name == "Keyboard Shortcuts";
        EXPECT_TRUE(titleHeading);
        if (key == Qt::Key_Return)
            h.snapshot("shortcuts-sheet");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(h.view().focusWidget() ? h.view().focusWidget() : &h.view(), &press);
        EXPECT_EQ(done, 1) << key;
    }
    setTextScale(2.0);
    ViewHarness<Sheet> large([] {});
    large.snapshot("shortcuts-sheet-large");
    for (auto* keys : large.view().keyLabels()) {
        EXPECT_EQ(keys->width(), 150);
        EXPECT_FALSE(keys->wordWrap());
    }
    Design::overrideFontRatio(std::nullopt);
}

} // namespace
