#include "GateTestLog.h"

#include "Support/App/UrlRoutes.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(UrlRoutes, RoutesByHostAndPath) {
    using Kind = UrlRoute::Kind;
    struct Case {
        const char* url;
        UrlRoute route;
    };
    for (const Case& c : {
             Case{"corvane://record/start", {Kind::startRecording, "Manual", std::nullopt}},
             Case{"corvane://record/start?source=Zoom", {Kind::startRecording, "Zoom", std::nullopt}},
             Case{"corvane://record/start?x=1&source=Team%20Sync&source=B",
                  {Kind::startRecording, "Team Sync", std::nullopt}},
             Case{"corvane://record/start?source=", {Kind::startRecording, "", std::nullopt}},
             Case{"corvane://record/start?source=Google+Meet",
                  {Kind::startRecording, "Google+Meet", std::nullopt}},
             Case{"corvane://record/start?source=C%2B%2B%20Sync",
                  {Kind::startRecording, "C++ Sync", std::nullopt}},
             Case{"corvane://record/start?source", {Kind::startRecording, "Manual", std::nullopt}},
             Case{"corvane://record//start/", {Kind::startRecording, "Manual", std::nullopt}},
             Case{"corvane://record/stop", {Kind::stopRecording, "", std::nullopt}},
             Case{"corvane://call/2026-01-02-1030-zoom", {Kind::showCall, "", "2026-01-02-1030-zoom"}},
             Case{"corvane://call", {Kind::showCall, "", std::nullopt}},
             Case{"corvane://call/..", {Kind::showCall, "", std::nullopt}},
             Case{"corvane://record", {Kind::openCalls, "", std::nullopt}},
             Case{"corvane://record/pause", {Kind::openCalls, "", std::nullopt}},
             Case{"corvane://settings", {Kind::openCalls, "", std::nullopt}},
             Case{"corvane:/record/start", {Kind::openCalls, "", std::nullopt}},
         })
        EXPECT_EQ(UrlRoutes::route(QUrl(c.url)), c.route) << c.url;

    // A link's name is a name: no control characters, no endless text.
    const auto hostile = UrlRoutes::route(QUrl("corvane://record/start?source=A%0AB%1B" + QString(300, 'x')));
    EXPECT_EQ(hostile.sourceName, "AB" + QString(98, 'x'));
    // Directional controls, closed or not, would turn the lines the name is shown in.
    EXPECT_EQ(UrlRoutes::route(QUrl("corvane://record/start?source=Zo%E2%80%AEom%E2%81%A6x")).sourceName,
              "Zoomx");
    // Cut at a name's length, never inside a character.
    const auto emoji =
        UrlRoutes::route(QUrl("corvane://record/start?source=" + QString(99, 'x') + "%F0%9F%98%80"));
    EXPECT_EQ(emoji.sourceName, QString(99, 'x'));
}

TEST(UrlRoutes, EveryStartAndStopALinkCausesIsLoggedWithItsOrigin) {
    std::vector<QString> calls;
    const UrlRoutes::Handlers handlers{
        [&](const QString& name) { calls.push_back("start " + name); },
        [&] { calls.push_back("stop"); },
        [&](const std::optional<QString>& id) { calls.push_back("show " + id.value_or("none")); },
        [&] { calls.push_back("calls"); },
    };
    UrlRoutes::handle(QUrl("corvane://record/start?source=Zoom"), "a second launch", handlers);
    UrlRoutes::handle(QUrl("corvane://record/stop"), "the QA hooks", handlers);
    UrlRoutes::handle(QUrl("corvane://call"), "a second launch", handlers);
    EXPECT_EQ(calls, (std::vector<QString>{"start Zoom", "stop", "show none"}));
    EXPECT_EQ(
        test::appLogLines(),
        (QStringList{"INFO opened corvane://record/start?source=Zoom",
                     "INFO a link from a second launch starts a recording named \"Zoom\"",
                     "INFO opened corvane://record/stop", "INFO a link from the QA hooks stops the recording",
                     "INFO opened corvane://call"}));
}
