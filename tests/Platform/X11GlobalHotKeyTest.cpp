// The X11 grab against a real X server (Xvfb of our own), pressed with xdotool as a user would.
#include "TestSupport.h"

#include "Platform/Linux/X11GlobalHotKey.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
class XServer {
public:
    XServer() { display_ = test::startXvfb(process_, {"-nolisten", "tcp", "-screen", "0", "320x240x24"}); }
    ~XServer() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    const QString& display() const { return display_; }

    // Presses keys the way a user's keyboard would (XTEST); returns when the server has them.
    bool press(const QString& keys) const {
        QProcess xdotool;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display_);
        xdotool.setProcessEnvironment(environment);
        xdotool.start("xdotool", {"key", keys});
        return xdotool.waitForFinished(10'000) && xdotool.exitCode() == 0;
    }

private:
    QProcess process_;
    QString display_;
};

bool toolsAreMissing() {
    return QStandardPaths::findExecutable("Xvfb").isEmpty() ||
           QStandardPaths::findExecutable("xdotool").isEmpty();
}

const HotKeyCombination altSuperA{QChar('A'), false, true, true};
} // namespace

TEST(X11GlobalHotKey, APressReachesTheActionOnceWhateverTheLockKeys) {
    if (toolsAreMissing())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    XServer server;
    ASSERT_FALSE(server.display().isEmpty());
    X11GlobalHotKey hotKey(server.display());
    ASSERT_TRUE(hotKey.isConnected());

    int presses = 0;
    ASSERT_TRUE(hotKey.grab(altSuperA, [&] { ++presses; }).has_value());
    ASSERT_TRUE(server.press("super+alt+a"));
    EXPECT_TRUE(test::processEventsUntil([&] { return presses == 1; }, 10'000));

    // Other combinations of the same key are not ours.
    ASSERT_TRUE(server.press("alt+a"));
    ASSERT_TRUE(server.press("ctrl+super+alt+a"));
    for (const char* locks : {"Num_Lock", "Caps_Lock", "Num_Lock"}) {
        ASSERT_TRUE(server.press(locks));
        ASSERT_TRUE(server.press("super+alt+a"));
    }
    EXPECT_TRUE(test::processEventsUntil([&] { return presses == 4; }, 10'000)) << presses;

    // Released, a press reaches nobody; the press after the next grab is the only one counted.
    hotKey.release();
    ASSERT_TRUE(server.press("super+alt+a"));
    ASSERT_TRUE(hotKey.grab({QChar('R'), false, true, true}, [&] { ++presses; }).has_value());
    ASSERT_TRUE(server.press("super+alt+a"));
    ASSERT_TRUE(server.press("super+alt+r"));
    EXPECT_TRUE(test::processEventsUntil([&] { return presses >= 5; }, 10'000));
    ASSERT_TRUE(server.press("super+alt+r"));
    EXPECT_TRUE(test::processEventsUntil([&] { return presses == 6; }, 10'000)) << presses;
    EXPECT_EQ(presses, 6);
}

TEST(X11GlobalHotKey, AHeldCombinationIsRefusedWithTheServersStatus) {
    if (toolsAreMissing())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    XServer server;
    ASSERT_FALSE(server.display().isEmpty());
    X11GlobalHotKey other(server.display());
    X11GlobalHotKey ours(server.display());
    ASSERT_TRUE(other.grab(altSuperA, [] {}).has_value());

    const auto refused = ours.grab(altSuperA, [] {});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, HotKeyFailure::Kind::refused);
    EXPECT_EQ(refused.error().status, 10) << "BadAccess";

    // Refused, it holds no half of the grab: once the other lets go, the whole grab is ours.
    other.release();
    int presses = 0;
    ASSERT_TRUE(ours.grab(altSuperA, [&] { ++presses; }).has_value());
    ASSERT_TRUE(server.press("Caps_Lock"));
    ASSERT_TRUE(server.press("super+alt+a"));
    EXPECT_TRUE(test::processEventsUntil([&] { return presses == 1; }, 10'000));
}

TEST(X11GlobalHotKey, WithoutADisplayNothingCanBeGrabbed) {
    X11GlobalHotKey hotKey(":corvane-no-such-display");
    EXPECT_FALSE(hotKey.isConnected());
    const auto result = hotKey.grab(altSuperA, [] {});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, HotKeyFailure::Kind::unavailable);
}
