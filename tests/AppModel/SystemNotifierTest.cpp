#include "GateTestLog.h"
#include "NotificationServerMock.h"
#include "TestSupport.h"

#include "AppModel/SystemNotifier.h"
#include "Platform/Linux/FreedesktopNotificationCenter.h"
#include "Platform/Simulated/SimNotificationCenter.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/ManualClock.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
struct Calls {
    QStringList log;
    int inApp = 0;
};

struct NotifierFixture {
    SimNotificationCenter center;
    ManualClock clock;
    AppPreferences preferences{PreferenceStore::memory()};
    bool screenReader = false;
    SystemNotifier notifier{center, clock, preferences,
                            SystemNotifier::Environment{[this] { return screenReader; }, {}}};
    Calls calls;
    QString suppressedCall;

    NotifierFixture() {
        Notifier::Handlers handlers;
        const auto record = [this](const char* name) {
            return [this, name](const QString& id) { calls.log << QString("%1 %2").arg(name, id); };
        };
        handlers.onOpenCall = record("open call");
        handlers.onCopySummary = record("copy summary");
        handlers.onRetryCall = record("retry");
        handlers.onTakeNotes = record("take notes");
        handlers.onDeclineCall = record("decline");
        handlers.onOpenDetectedCall = record("open detected");
        handlers.onOpenStatus = [this] { calls.log << "open status"; };
        handlers.shouldSuppressCall = [this](const QString& id) { return id == suppressedCall; };
        handlers.onInAppNotice = [this](const Notifier::InAppNotice&) { ++calls.inApp; };
        notifier.setHandlers(std::move(handlers));
    }

    QStringList actionKeys(int index) const {
        QStringList keys;
        for (const NotificationAction& action : center.added().at(index).request.actions)
            keys << action.key;
        return keys;
    }
};
} // namespace

TEST(SystemNotifier, IdentifierIsTheHashOfCategoryReferenceAndTitle) {
    // sha256 of "corvane.notes.ready\0c1\0Call Notes Ready".
    EXPECT_EQ(SystemNotifier::identifier(Notifier::Category::ready, "c1", "Call Notes Ready"),
              "corvane.4ad5f074813310cc016ae43fa6edce43b8b06228e341c37d214675991a3f45c8");
}

TEST(SystemNotifier, PostsOnceWithinFiveSecondsAndReplacesAfter) {
    NotifierFixture f;
    const NoticeEvent ready = NoticeEvent::notesReady("Budget", 1, 45.0);
    f.notifier.post(ready, "c1", std::nullopt, std::nullopt);
    f.notifier.post(ready, "c1", std::nullopt, std::nullopt);
    ASSERT_EQ(f.center.added().size(), 1);
    EXPECT_EQ(f.calls.inApp, 1);
    EXPECT_EQ(f.center.added()[0].request.title, "Call Notes Ready");
    EXPECT_EQ(f.actionKeys(0), (QStringList{"default", "corvane.copy.summary"}));
    EXPECT_FALSE(f.center.added()[0].request.replaces);

    // The wall clock going back an hour swallows nothing beyond the five seconds.
    f.clock.setNow(f.clock.now() - std::chrono::hours(1));
    f.clock.advance(5);
    f.notifier.post(ready, "c1", std::nullopt, std::nullopt);
    ASSERT_EQ(f.center.added().size(), 2);
    EXPECT_EQ(f.calls.inApp, 2);
    EXPECT_EQ(f.center.added()[1].request.replaces, f.center.added()[0].serverID);
    EXPECT_EQ(f.center.added()[1].request.identifier, f.center.added()[0].request.identifier);

    // Silence and the limit share a title, so one replaces the other.
    f.notifier.post(NoticeEvent::recordingStoppedAfterSilence(15), "c2", std::nullopt, std::nullopt);
    f.notifier.post(NoticeEvent::recordingStoppedAtLimit(4), "c2", std::nullopt, std::nullopt);
    EXPECT_EQ(f.center.added().size(), 3);

    // An event id shows once for good.
    f.notifier.post(ready, "c3", "event-1", std::nullopt);
    f.clock.advance(60);
    f.notifier.post(ready, "c3", "event-1", std::nullopt);
    EXPECT_EQ(f.center.added().size(), 4);
}

TEST(SystemNotifier, WhatReachesTheToastAndTheServer) {
    NotifierFixture f;
    f.suppressedCall = "shown";
    f.notifier.post(NoticeEvent::notesReady("Shown", 0, std::nullopt), "shown", std::nullopt, std::nullopt);
    EXPECT_TRUE(f.center.added().isEmpty());
    EXPECT_EQ(f.calls.inApp, 0);
    // Not remembered: once the call is no longer shown the same post goes through.
    f.suppressedCall.clear();
    f.notifier.post(NoticeEvent::notesReady("Shown", 0, std::nullopt), "shown", std::nullopt, std::nullopt);
    EXPECT_EQ(f.center.added().size(), 1);

    // Without a call id only the click.
    f.notifier.post(NoticeEvent::notEnoughSpace(), std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(f.actionKeys(1), (QStringList{"default"}));
    EXPECT_EQ(f.calls.inApp, 2);

    // System notifications only, or Do Not Disturb: a notification, no toast.
    f.preferences.setSystemNotificationsOnly(true);
    f.notifier.post(NoticeEvent::processingPaused(), "c1", std::nullopt, std::nullopt);
    f.preferences.setSystemNotificationsOnly(false);
    NotificationServerStatus inhibited = f.center.status();
    inhibited.inhibited = true;
    f.center.setStatus(inhibited);
    f.notifier.post(NoticeEvent::audioSaved(), "c1", std::nullopt, std::nullopt);
    EXPECT_EQ(f.center.added().size(), 4);
    EXPECT_EQ(f.calls.inApp, 2);

    // No server: the toast still shows.
    f.center.setStatus({});
    f.notifier.post(NoticeEvent::importFailed(std::nullopt), std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(f.center.added().size(), 4);
    EXPECT_EQ(f.calls.inApp, 3);
}

TEST(SystemNotifier, RoutesOnlyTheServersActionsOnItsOwnNotifications) {
    NotifierFixture f;
    f.notifier.post(NoticeEvent::notesReady("Budget", 0, std::nullopt), "c1", std::nullopt, std::nullopt);
    f.notifier.post(NoticeEvent::notesFailed({}), "c2", std::nullopt, std::nullopt);
    f.notifier.post(NoticeEvent::notEnoughSpace(), std::nullopt, std::nullopt, std::nullopt);
    f.screenReader = true;
    bool delivered = false;
    f.notifier.postCallDetected("us.zoom", "Zoom", false, [&](bool d) { delivered = d; });
    ASSERT_TRUE(delivered);
    ASSERT_EQ(f.center.added().size(), 4);
    const uint ready = f.center.added()[0].serverID, failed = f.center.added()[1].serverID,
               status = f.center.added()[2].serverID, prompt = f.center.added()[3].serverID;
    EXPECT_EQ(f.center.added()[3].request.title, "Call Detected in Zoom");
    EXPECT_EQ(f.actionKeys(3), (QStringList{"default", "corvane.take.notes", "corvane.not.now"}));

    f.center.invoke(ready, "corvane.copy.summary");
    f.center.invoke(ready, "default");
    f.center.invoke(ready, "corvane.take.notes");
    f.center.invoke(failed, "corvane.retry");
    f.center.invoke(status, "default");
    f.center.invoke(status, "corvane.copy.summary");
    f.center.invoke(prompt, "corvane.take.notes", false);
    f.center.invoke(prompt, "corvane.take.notes");
    f.center.invoke(prompt, "corvane.not.now");
    f.center.invoke(prompt, "default");
    EXPECT_EQ(f.calls.log, (QStringList{"copy summary c1", "open call c1", "retry c2", "open status",
                                        "take notes us.zoom", "decline us.zoom", "open detected us.zoom"}));

    // Closed by the server: forgotten, and a later action on the id does nothing.
    f.center.closeFromServer(ready);
    f.center.actionInvoked(ready, "corvane.copy.summary", {});
    EXPECT_EQ(f.calls.log.size(), 7);
}

TEST(SystemNotifier, PromptMirrorsOnlyWhenWantedAndTheServerHasButtons) {
    NotifierFixture f;
    std::optional<bool> delivered;
    f.notifier.postCallDetected("us.zoom", "Zoom", false, [&](bool d) { delivered = d; });
    EXPECT_EQ(delivered, false);
    EXPECT_TRUE(f.center.added().isEmpty());

    NotificationServerStatus plain = f.center.status();
    plain.capabilities = QStringList{"body"};
    f.center.setStatus(plain);
    delivered.reset();
    f.notifier.postCallDetected("us.zoom", "Zoom", true, [&](bool d) { delivered = d; });
    EXPECT_EQ(delivered, false);
    EXPECT_TRUE(f.center.added().isEmpty());
}

TEST(SystemNotifier, ASupersededPromptTakesItsOwnNotificationAway) {
    NotifierFixture f;
    f.center.setHoldsReplies(true);
    std::optional<bool> first, second;
    f.notifier.postCallDetected("us.zoom", "Zoom", true, [&](bool d) { first = d; });
    f.notifier.postCallDetected("us.zoom", "Zoom", true, [&](bool d) { second = d; });
    EXPECT_FALSE(first);
    f.center.releaseHeld();
    ASSERT_EQ(f.center.added().size(), 2);
    EXPECT_EQ(first, false);
    EXPECT_EQ(second, true);
    EXPECT_EQ(f.center.closedIDs(), QList<uint>{f.center.added()[0].serverID});
    EXPECT_EQ(f.center.shown(), QList<uint>{f.center.added()[1].serverID});

    // Withdrawing closes the current one and forgets its route.
    f.notifier.withdrawCallDetected("us.zoom");
    EXPECT_TRUE(f.center.shown().isEmpty());
    f.center.actionInvoked(f.center.added()[1].serverID, "corvane.take.notes", {});
    EXPECT_TRUE(f.calls.log.isEmpty());
}

namespace {
struct OverTheBus {
    test::NotificationServerMock server;
    FreedesktopNotificationCenter center;
    ManualClock clock;
    AppPreferences preferences{PreferenceStore::memory()};
    SystemNotifier notifier{center, clock, preferences, SystemNotifier::Environment{[] { return true; }, {}}};
    QStringList log;
    int inApp = 0;

    explicit OverTheBus(const QString& capabilities) : server(capabilities), center(server.client()) {
        Notifier::Handlers handlers;
        handlers.onTakeNotes = [this](const QString& app) { log << "take notes " + app; };
        handlers.onInAppNotice = [this](const Notifier::InAppNotice&) { ++inApp; };
        notifier.setHandlers(std::move(handlers));
    }

    std::optional<bool> mirror() {
        std::optional<bool> delivered;
        notifier.postCallDetected("us.zoom", "Zoom", false, [&](bool d) { delivered = d; });
        test::processEventsUntil([&] { return delivered.has_value(); }, 20'000);
        return delivered;
    }
};
} // namespace

TEST(SystemNotifierOverTheBus, MirrorsThePromptAndHearsOnlyTheServer) {
    if (test::dbusmockIsMissing())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is not installed";
    OverTheBus bus("body actions");
    ASSERT_TRUE(bus.server.isReady());
    EXPECT_EQ(bus.mirror(), true);
    const auto notify = bus.server.calls("Notify");
    ASSERT_EQ(notify.size(), 1);
    EXPECT_EQ(notify[0].value(3).toString(), "Call Detected in Zoom");
    EXPECT_EQ(notify[0].value(5).toStringList(),
              (QStringList{"default", "", "corvane.take.notes", "Take Notes", "corvane.not.now", "Not Now"}));

    const uint id = 1;
    bus.server.otherInvokes(id, "corvane.take.notes");
    bus.server.serverInvokes(id, "corvane.take.notes");
    ASSERT_TRUE(test::processEventsUntil([&] { return !bus.log.isEmpty(); }, 20'000));
    EXPECT_EQ(bus.log, QStringList{"take notes us.zoom"});

    bus.notifier.withdrawCallDetected("us.zoom");
    ASSERT_TRUE(
        test::processEventsUntil([&] { return bus.server.calls("CloseNotification").size() == 1; }, 20'000));
    EXPECT_EQ(bus.server.calls("CloseNotification")[0].value(0).toUInt(), id);
}

TEST(SystemNotifierOverTheBus, WithoutButtonsOrServerNoMirrorButTheToast) {
    if (test::dbusmockIsMissing())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is not installed";
    {
        OverTheBus bus("body");
        ASSERT_TRUE(bus.server.isReady());
        EXPECT_EQ(bus.mirror(), false);
        EXPECT_TRUE(bus.server.calls("Notify").isEmpty());
    }
    OverTheBus none("");
    ASSERT_TRUE(none.server.isReady());
    EXPECT_EQ(none.mirror(), false);
    none.notifier.requestAuthorization();
    none.notifier.requestAuthorization();
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return test::countLines("INFO notifications are not authorized") == 1; }, 20'000));
    none.notifier.post(NoticeEvent::notEnoughSpace(), std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(none.inApp, 1);
    EXPECT_FALSE(none.notifier.serverAvailable());
}
