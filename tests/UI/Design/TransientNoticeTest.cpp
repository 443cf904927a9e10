// The toast's countdown on a manual clock (lifetimes, pausing, a replaced message, the
// announcements), its action, and where the host places it.
#include "TestSupport.h"

#include "Platform/Simulated/SimulatedScreenReaderStatus.h"
#include "Support/Desktop/Announcements.h"
#include "Support/Foundation/ManualClock.h"
#include "UI/Design/ShapeAwareButton.h"
#include "UI/Design/TransientNotice.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
TransientNoticeMessage withAction(int* ran = nullptr) {
    return {QUuid::createUuid(), "Moved to the Trash", QString("Undo"), [ran] {
                if (ran)
                    ++*ran;
            }};
}
TransientNoticeMessage plain() {
    return {QUuid::createUuid(), "Copied", std::nullopt, {}};
}

// Seconds until the message is gone, stepping the clock by ticks.
double secondsUntilGone(ManualClock& clock, TransientNoticeController& controller,
                        const std::function<void(double)>& at = {}) {
    double seconds = 0;
    while (controller.message() && seconds < 100) {
        clock.advance(TransientNoticeController::tick);
        seconds += TransientNoticeController::tick;
        if (at)
            at(seconds);
    }
    return seconds;
}
} // namespace

TEST(TransientNoticeController, LifetimesByActionAndScreenReader) {
    EXPECT_EQ(TransientNoticeController::lifetime(false, true), 1.2);
    EXPECT_EQ(TransientNoticeController::lifetime(true, false), 6);
    EXPECT_EQ(TransientNoticeController::lifetime(true, true), 20);
    EXPECT_EQ(TransientNoticeController::lifetimeTicks(6), 60);

    struct Case {
        bool action;
        bool reader;
        double seconds;
    };
    for (const auto& c : {Case{false, true, 1.2}, Case{true, false, 6}, Case{true, true, 20}}) {
        ManualClock clock;
        SimulatedScreenReaderStatus reader(c.reader);
        TransientNoticeController controller(clock, &reader);
        controller.show(c.action ? withAction() : plain());
        EXPECT_NEAR(secondsUntilGone(clock, controller), c.seconds, 1e-6) << c.action << c.reader;
    }
}

TEST(TransientNoticeController, HoverAndFocusPauseAndAReplacedMessageRestarts) {
    ManualClock clock;
    TransientNoticeController controller(clock, nullptr);
    controller.show(withAction());
    const double gone = secondsUntilGone(clock, controller, [&](double seconds) {
        controller.setHovering(seconds > 2.95 && seconds < 12.95); // 10 s of hovering in the middle
    });
    EXPECT_NEAR(gone, 16, 1e-6);

    controller.show(withAction());
    controller.setActionFocused(true);
    clock.advance(30);
    EXPECT_TRUE(controller.message());
    controller.setActionFocused(false);
    controller.setFocusWithin(true);
    clock.advance(30);
    EXPECT_TRUE(controller.message());
    controller.setFocusWithin(false);

    // A replaced message: the old notice's dismissal leaves the new one alone.
    const TransientNoticeMessage first = withAction();
    controller.show(first);
    clock.advance(5);
    const TransientNoticeMessage second = withAction();
    controller.show(second);
    controller.dismiss(first.id);
    ASSERT_TRUE(controller.message());
    EXPECT_EQ(controller.message()->id, second.id);
    EXPECT_EQ(controller.elapsedTicks(), 0);
    EXPECT_NEAR(secondsUntilGone(clock, controller), 6, 1e-6);
}

TEST(TransientNoticeController, AnnouncesEachNewMessageAtLowPriorityAndTheActionDismisses) {
    QStringList spoken;
    QList<int> priorities;
    Announcements::setOutput([&](const QString& text, int priority, QObject*) {
        spoken.append(text);
        priorities.append(priority);
    });
    ManualClock clock;
    TransientNoticeController controller(clock, nullptr);
    int ran = 0;
    TransientNoticeMessage message = withAction(&ran);
    controller.show(message);
    message.text = "Moved to the Trash again";
    controller.show(message); // the same id: no new announcement, no restart
    controller.show(plain());
    Announcements::setOutput({});
    EXPECT_EQ(spoken, (QStringList{"Moved to the Trash", "Copied"}));
    EXPECT_EQ(priorities, (QList<int>{Announcements::lowPriority, Announcements::lowPriority}));

    controller.show(withAction(&ran));
    controller.runAction();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(controller.message());
}

TEST(TransientNoticeHost, SitsAboveTheLargestBottomAccessoryAndRunsItsAction) {
    ManualClock clock;
    TransientNoticeController controller(clock, nullptr);
    QWidget content;
    content.resize(600, 400);
    TransientNoticeHost host(&content, controller);
    int ran = 0;
    controller.show(withAction(&ran));
    ASSERT_NE(host.notice(), nullptr);
    const QSize size = host.notice()->sizeHint();
    EXPECT_EQ(host.noticeGeometry(size).bottom() + 1, 400 - 12);
    QObject player;
    QObject smaller;
    host.setBottomAccessoryHeight(&player, 44);
    host.setBottomAccessoryHeight(&smaller, 20);
    EXPECT_EQ(host.noticeGeometry(size).bottom() + 1, 400 - 56);
    EXPECT_EQ(host.notice()->geometry().bottom() + 1, 400 - 56);
    const QRect placed = host.noticeGeometry(size);
    EXPECT_LE(std::abs(placed.left() - (600 - placed.right() - 1)), 1); // centred
    ASSERT_NE(host.notice()->actionButton(), nullptr);
    EXPECT_EQ(host.notice()->actionButton()->variant(), ShapeAwareButton::Variant::link);
    EXPECT_EQ(host.notice()->text()->text(), "Moved to the Trash");
    host.notice()->actionButton()->click();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(host.notice(), nullptr); // removed at once
}

TEST(TransientNoticeHost, ANoticeShownBeforeItsWindowSitsInPlaceOnceShown) {
    ManualClock clock;
    TransientNoticeController controller(clock, nullptr);
    QWidget window;
    auto* content = new QWidget(&window);
    TransientNoticeHost host(content, controller);
    controller.show(plain());
    window.resize(500, 300);
    content->setGeometry(0, 0, 500, 300);
    window.show();
    QApplication::processEvents();
    ASSERT_NE(host.notice(), nullptr);
    EXPECT_TRUE(host.notice()->isVisible());
    EXPECT_EQ(host.notice()->geometry(), host.noticeGeometry(host.notice()->sizeHint()));
    EXPECT_TRUE(content->rect().contains(host.notice()->geometry()));
}
