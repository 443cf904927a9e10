#include "GateTestLog.h"

#include "Support/App/CaptureGate.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(CaptureGate, SetupComesBeforeTheSettings) {
    struct Case {
        int setup;
        std::optional<QString> configError;
        CaptureGate gate;
    };
    for (const Case& c : {Case{0, std::nullopt, CaptureGate::setupIncomplete},
                          Case{0, QString("Bad key"), CaptureGate::setupIncomplete},
                          Case{1, QString("Bad key"), CaptureGate::settingsUnreadable},
                          Case{1, std::nullopt, CaptureGate::open}, Case{2, std::nullopt, CaptureGate::open}})
        EXPECT_EQ(CaptureGates::evaluate(c.setup, c.configError), c.gate) << c.setup;
}

TEST(CaptureGate, NoticesAreWordedForADetectedCallOrAManualStart) {
    using Fix = CaptureGateNotice::Fix;
    struct Case {
        CaptureGate gate;
        std::optional<QString> app;
        CaptureGateNotice notice;
    };
    for (const Case& c : {
             Case{CaptureGate::setupIncomplete,
                  QString("Zoom"),
                  {"Call detected in Zoom", "Finish setting up Corvane after this call.", "Open Setup…",
                   Fix::setupWindow}},
             Case{CaptureGate::setupIncomplete,
                  std::nullopt,
                  {"Finish setting up Corvane", "Corvane can take notes once setup is finished.",
                   "Open Setup…", Fix::setupWindow}},
             Case{CaptureGate::settingsUnreadable,
                  QString("Slack"),
                  {"Call detected in Slack", "Settings could not be read, so Corvane is not taking notes.",
                   "Open config.json", Fix::configFile}},
             Case{CaptureGate::settingsUnreadable,
                  std::nullopt,
                  {"Settings file can't be read", "Corvane can take notes once config.json is fixed.",
                   "Open config.json", Fix::configFile}},
         })
        EXPECT_EQ(CaptureGates::notice(c.gate, c.app), c.notice) << c.notice.title.toStdString();
    EXPECT_EQ(CaptureGates::notice(CaptureGate::open, QString("Zoom")), std::nullopt);
}

TEST(CaptureGate, AClosedGateLogsShowsItsNoticeAndItsButtonOpensTheFix) {
    std::vector<std::pair<CaptureGateNotice, std::optional<WatchedApp>>> shown;
    std::function<void()> button;
    std::vector<CaptureGateNotice::Fix> opened;
    const auto show = [&](const CaptureGateNotice& notice, const std::optional<WatchedApp>& app,
                          std::function<void()> onOpen) {
        shown.emplace_back(notice, app);
        button = std::move(onOpen);
    };
    const auto open = [&](CaptureGateNotice::Fix fix) { opened.push_back(fix); };
    const WatchedApp zoom{"Zoom", "us.zoom.xos"};

    EXPECT_TRUE(CaptureGates::captureIsAllowed(CaptureGate::open, zoom, "the call prompt", show, open));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(test::appLogLines().isEmpty());

    EXPECT_FALSE(
        CaptureGates::captureIsAllowed(CaptureGate::setupIncomplete, zoom, "the call prompt", show, open));
    EXPECT_FALSE(CaptureGates::captureIsAllowed(CaptureGate::settingsUnreadable, std::nullopt,
                                                "corvane://record/start", show, open));
    EXPECT_EQ(
        test::appLogLines(),
        (QStringList{"INFO not recording from the call prompt: setup is not finished",
                     "INFO not recording from corvane://record/start: the settings could not be read"}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first.title, "Call detected in Zoom");
    EXPECT_EQ(shown[0].second, zoom);
    EXPECT_EQ(shown[1].first.title, "Settings file can't be read");
    EXPECT_EQ(shown[1].second, std::nullopt);
    EXPECT_TRUE(opened.empty());
    button();
    EXPECT_EQ(opened, std::vector{CaptureGateNotice::Fix::configFile});
}
