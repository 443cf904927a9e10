// The tray item shows the menu-bar state: its tooltip follows the state sentence and the clock.
#include "TestSupport.h"
#include "ViewTestSupport.h"

#include "Support/App/AppPreferences.h"
#include "Support/Foundation/ManualClock.h"
#include "UI/MenuBar/TrayIcon.h"
#include "UI/ViewModels/MenuBar/MenuBarPresentation.h"
#include "UI/ViewModels/MenuBar/TrayController.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::shownToolTip;

TEST(TrayIconState, TheTooltipCarriesTheClockAndTheSentenceWhileARecordingRuns) {
    ManualClock clock;
    MenuBarPresentation::Inputs inputs;
    inputs.watchedApps = {WatchedApp{"Zoom", "us.zoom.xos", true, false}};
    MenuBarPresentation presentation([&] { return inputs; }, clock, clock, nullptr);
    AppPreferences preferences{PreferenceStore::memory()};
    TrayController controller(TrayController::Host{}, preferences);
    TrayIcon tray(controller, &presentation);
    EXPECT_EQ(shownToolTip(tray.toolTip()), "Listening for Zoom");

    RecordingState recording;
    recording.sourceName = "Zoom";
    recording.callID = "20260101-100000-zoom";
    recording.startedAt = clock.now();
    inputs.recording = recording;
    presentation.sourceChanged(); // as the model says a recording started
    QCoreApplication::processEvents();
    clock.advance(3.0);
    EXPECT_EQ(shownToolTip(tray.toolTip()), "00:03 · Recording Zoom, 3 sec");
    inputs.showRecordingTime = false;
    clock.advance(1.0);
    EXPECT_EQ(shownToolTip(tray.toolTip()), "Recording Zoom, 4 sec");
}

TEST(TrayIconState, AHostileSourceNameIsEscapedInTheTooltipThatHostsRenderAsMarkup) {
    for (const QString& source : test::hostileTexts()) {
        ManualClock clock;
        MenuBarPresentation::Inputs inputs;
        inputs.watchedApps = {WatchedApp{"Zoom", "us.zoom.xos", true, false}};
        RecordingState recording;
        recording.sourceName = source;
        recording.callID = "20260101-100000-zoom";
        recording.startedAt = clock.now();
        inputs.recording = recording;
        inputs.showRecordingTime = false;
        MenuBarPresentation presentation([&] { return inputs; }, clock, clock, nullptr);
        AppPreferences preferences{PreferenceStore::memory()};
        TrayController controller(TrayController::Host{}, preferences);
        TrayIcon tray(controller, &presentation);
        clock.advance(3.0);
        EXPECT_TRUE(shownToolTip(tray.toolTip()).startsWith("Recording " + source.left(900)))
            << shownToolTip(tray.toolTip()).left(80).toStdString();
        EXPECT_FALSE(tray.toolTip().contains("<td>") || tray.toolTip().contains("<img") ||
                     tray.toolTip().contains("<a "))
            << "no element of the name reaches the host";
    }
}
