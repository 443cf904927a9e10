// Whether the tray item is inserted, what removing it stores, its menu and its click.
#include "TestSupport.h"

#include "Support/App/AppPreferences.h"
#include "UI/ViewModels/MenuBar/TrayController.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
struct Panel : MenuBarPanelHost {
    int toggles = 0;
    void togglePanel() override { ++toggles; }
};

struct Harness {
    AppPreferences preferences{PreferenceStore::memory()};
    bool recording = false;
    QStringList did;
    TrayController::Host host() {
        TrayController::Host h;
        h.isRecording = [this] { return recording; };
        h.stopRecording = [this] { did << "stop"; };
        h.open = [this](AppWindow window) { did << "open " + rawValue(window); };
        h.quit = [this] { did << "quit"; };
        return h;
    }
};
} // namespace

TEST(TrayController, PresentBeforeSetupWhateverShowMenuBarSaysAndRemovalStoredOnlyAfter) {
    Harness h;
    h.preferences.setShowMenuBar(false);
    TrayController tray(h.host(), h.preferences);
    EXPECT_TRUE(tray.isInserted()) << "setup never completed";
    tray.setInserted(false);
    EXPECT_EQ(h.preferences.value(AppPreferences::showMenuBarKey), QVariant(false)) << "untouched";
    h.preferences.setShowMenuBar(true);
    tray.setInserted(false);
    EXPECT_TRUE(h.preferences.showMenuBar()) << "the write is dropped before setup";

    int changes = 0;
    QObject::connect(&tray, &TrayController::insertedChanged, [&] { ++changes; });
    h.preferences.setSetupCompletedVersion(1);
    tray.setInserted(false);
    EXPECT_FALSE(h.preferences.showMenuBar());
    EXPECT_TRUE(test::processEventsUntil([&] { return changes == 1; }));
    EXPECT_FALSE(tray.isInserted());
    tray.setInserted(true);
    EXPECT_TRUE(test::processEventsUntil([&] { return changes == 2; }));
    EXPECT_TRUE(tray.isInserted());
}

TEST(TrayController, MenuItemsFollowTheRecordingAndAClickAsksThePanel) {
    Harness h;
    TrayController tray(h.host(), h.preferences);
    QStringList titles;
    for (QAction* item : tray.menu())
        titles << (item->isSeparator() ? "---" : item->text());
    EXPECT_EQ(titles, (QStringList{"Show Calls", "Stop Recording", "Settings…", "Run Setup Again…", "---",
                                   "Quit Corvane"}));
    EXPECT_FALSE(tray.stopRecordingAction()->isEnabled());
    h.recording = true;
    tray.refresh();
    EXPECT_TRUE(tray.stopRecordingAction()->isEnabled());
    EXPECT_EQ(tray.quitAction()->text(), "Stop Recording and Quit");
    for (QAction* item : tray.menu())
        item->trigger();
    tray.activated();
    EXPECT_EQ(h.did,
              (QStringList{"open calls", "stop", "open settings", "open setup", "quit", "open calls"}));

    Panel panel;
    auto host = h.host();
    host.panel = &panel;
    TrayController withPanel(host, h.preferences);
    withPanel.activated();
    EXPECT_EQ(panel.toggles, 1);
}
