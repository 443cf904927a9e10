// corvane-app before setup on a private desktop: the "Welcome to Corvane" window opens by itself,
// the QA check runs the last page's two-track test, and "Done" pressed over AT-SPI completes setup
// with a recovery sweep.
#include "AppSession.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {
bool contains(const QJsonValue& node, const QString& text) {
    const QJsonObject object = node.toObject();
    if (object.value("showing").toBool() &&
        (object.value("name").toString() == text || object.value("text").toString() == text))
        return true;
    for (const auto& child : object.value("children").toArray())
        if (contains(child, text))
            return true;
    return false;
}

bool waitForText(const AppSession& desktop, qint64 pid, const QString& text) {
    return processEventsUntil(
        [&] {
            for (const auto& window : desktop.windows(pid, 30))
                if (contains(window, text))
                    return true;
            return false;
        },
        20'000);
}
} // namespace

TEST(SetupEndToEnd, TheWelcomeWindowOpensOnItsFirstPage) {
    QString whyNot;
    auto desktop = AppSession::start({}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    writeFile(desktop->home() + "/config.json", "{}");
    QProcess& app = desktop->launch({"-setupCompletedVersion", "0"});
    ASSERT_TRUE(desktop->waitForWindow(app.processId(), "Welcome to Corvane"))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(waitForText(*desktop, app.processId(), "Corvane lives in your menu bar."));
    EXPECT_TRUE(waitForText(*desktop, app.processId(), "Step 1 of 4"));
}

TEST(SetupEndToEnd, TheQACheckTestsBothTracksAndDoneCompletesSetupWithARecoverySweep) {
    QString whyNot;
    auto desktop = AppSession::start({.environment = {{"CORVANE_TEST_SETUP_PAGE", "4"},
                                                      {"CORVANE_TEST_SETUP_CHECK_AFTER", "1"},
                                                      {"CORVANE_TEST_AUDIO_CHECK", "both"}}},
                                     &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    writeFile(desktop->home() + "/config.json", "{}");
    QProcess& app = desktop->launch({"-setupCompletedVersion", "0"});
    ASSERT_TRUE(desktop->waitForWindow(app.processId(), "Welcome to Corvane"))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(desktop->waitForLog("qa hooks: running the audio check of setup page 4"))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(waitForText(*desktop, app.processId(), "Both tracks are working."));

    const auto sweeps = [&] { return readFile(desktop->home() + "/journal.jsonl").count("--finalize-only"); };
    const int before = sweeps();
    ASSERT_TRUE(desktop->press(app.processId(), "Done"));
    EXPECT_TRUE(processEventsUntil([&] { return sweeps() > before; }, 15'000))
        << readFile(desktop->home() + "/journal.jsonl").toStdString();
    EXPECT_TRUE(processEventsUntil(
        [&] {
            for (const auto& window : desktop->windows(app.processId(), 0))
                if (window.toObject().value("name").toString() == "Welcome to Corvane" &&
                    window.toObject().value("showing").toBool())
                    return false;
            return true;
        },
        15'000));
}
