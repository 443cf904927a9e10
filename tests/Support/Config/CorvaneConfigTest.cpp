#include "Support/Config/CorvaneConfig.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSet>

using namespace corvane;

namespace {
const WatchedApp slack{"Slack", "com.tinyspeck.slackmacgap", true, false};

std::expected<DetectionConfig, QString> detection(const char* json) {
    return DetectionConfig::fromJson(QJsonDocument::fromJson(json).object());
}
} // namespace

TEST(DetectionConfig, AbsentAndNullKeysTakeTheDefaults) {
    const DetectionConfig& fallback = DetectionConfig::fallback();
    EXPECT_EQ(fallback.watchedApps, QList<WatchedApp>{slack});
    EXPECT_EQ(fallback.startDebounceSeconds, 2);
    EXPECT_EQ(fallback.endGraceSeconds, 10);
    EXPECT_EQ(fallback.promptTimeoutSeconds, 30);

    for (const char* json :
         {"{}", R"({"watchedApps": null, "startDebounceSeconds": null, "endGraceSeconds": null,
                                 "promptTimeoutSeconds": null, "unknown": {"deep": [1]}})"}) {
        const auto decoded = detection(json);
        ASSERT_TRUE(decoded) << json << decoded.error().toStdString();
        EXPECT_EQ(*decoded, fallback) << json;
    }
}

TEST(DetectionConfig, ReadsEntriesAndNumbers) {
    const auto decoded = detection(R"({"watchedApps": [
            {"name": "Zoom", "bundlePrefix": "us.zoom"},
            {"name": "Teams", "bundlePrefix": "com.microsoft.teams", "enabled": false, "autoRecord": true,
             "icon": "ignored"},
            {"name": "Slack", "bundlePrefix": "com.tinyspeck.slackmacgap", "enabled": null, "autoRecord": null}],
        "startDebounceSeconds": 2.5, "endGraceSeconds": 0, "promptTimeoutSeconds": 60})");
    ASSERT_TRUE(decoded) << decoded.error().toStdString();
    EXPECT_EQ(decoded->watchedApps,
              (QList<WatchedApp>{
                  {"Zoom", "us.zoom", true, false}, {"Teams", "com.microsoft.teams", false, true}, slack}));
    EXPECT_EQ(decoded->startDebounceSeconds, 2.5);
    EXPECT_EQ(decoded->endGraceSeconds, 0);
    EXPECT_EQ(decoded->promptTimeoutSeconds, 60);

    const auto empty = detection(R"({"watchedApps": []})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->watchedApps.isEmpty()); // no apps, not the fallback
}

TEST(DetectionConfig, OneBadValueFailsTheWholeSectionNamingKeyAndType) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    for (const Case c : {
             Case{R"({"watchedApps": [{"name": "Zoom", "bundlePrefix": "us.zoom"}, {"name": "Teams"}]})",
                  "watchedApps[1].bundlePrefix: missing"},
             Case{R"({"watchedApps": [{"name": null, "bundlePrefix": "us.zoom"}]})",
                  "watchedApps[0].name: missing"},
             Case{R"({"watchedApps": [{"name": "Zoom", "bundlePrefix": 3}]})",
                  "watchedApps[0].bundlePrefix: expected a string, found a number"},
             Case{R"({"watchedApps": [{"name": "Zoom", "bundlePrefix": "us.zoom", "enabled": "yes"}]})",
                  "watchedApps[0].enabled: expected a Boolean, found a string"},
             Case{R"({"watchedApps": ["Zoom"]})", "watchedApps[0]: expected an object, found a string"},
             Case{R"({"watchedApps": {"name": "Zoom"}})", "watchedApps: expected an array, found an object"},
             Case{R"({"startDebounceSeconds": "2"})",
                  "startDebounceSeconds: expected a number, found a string"},
             Case{R"({"endGraceSeconds": true})", "endGraceSeconds: expected a number, found a Boolean"},
             Case{R"({"promptTimeoutSeconds": [30]})",
                  "promptTimeoutSeconds: expected a number, found an array"},
         }) {
        const auto decoded = detection(c.json);
        ASSERT_FALSE(decoded) << c.json;
        EXPECT_EQ(decoded.error(), c.mentions) << c.json;
    }
    EXPECT_FALSE(DetectionConfig::fromJson(QJsonValue("detection")));
}

TEST(CorvaneConfigFile, DecodesOnlyTheDetectionSection) {
    const auto without = CorvaneConfig::File::decode(R"({"ownerName": 5, "summary": "odd"})");
    ASSERT_TRUE(without) << without.error().toStdString();
    EXPECT_FALSE(without->detection);

    const auto null = CorvaneConfig::File::decode(R"({"detection": null})");
    ASSERT_TRUE(null);
    EXPECT_FALSE(null->detection);

    const auto with = CorvaneConfig::File::decode(R"({"detection": {"endGraceSeconds": 4}})");
    ASSERT_TRUE(with);
    ASSERT_TRUE(with->detection);
    EXPECT_EQ(with->detection->endGraceSeconds, 4);
    EXPECT_EQ(with->detection->watchedApps, DetectionConfig::fallback().watchedApps);

    const auto bad = CorvaneConfig::File::decode(R"({"detection": {"watchedApps": [{"name": "Zoom"}]}})");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "detection.watchedApps[0].bundlePrefix: missing");

    for (const char* text : {"", "[]", "{", "{\"detection\": []}"})
        EXPECT_FALSE(CorvaneConfig::File::decode(text)) << text;
}

TEST(ReadingConfig, ReplacesOnlyMissingValues) {
    struct Case {
        const char* json;
        const char* owner;
        const char* backend;
    };
    for (const Case c : {Case{"{}", "Me", "claude-cli"}, Case{R"({"ownerName": ""})", "", "claude-cli"},
                         Case{R"({"summary": {}})", "Me", "claude-cli"},
                         Case{R"({"ownerName": "Ada", "summary": {"backend": "none"}})", "Ada", "none"},
                         Case{R"({"ownerName": null, "summary": {"backend": ""}})", "Me", ""}}) {
        const auto reading = ReadingConfig::fromConfig(QJsonDocument::fromJson(c.json).object());
        EXPECT_EQ(reading, (ReadingConfig{c.owner, c.backend})) << c.json;
    }
}

TEST(WatchedApp, EncodesAllFourKeysAndIsIdentifiedByItsPrefix) {
    const WatchedApp recorded{"Slack", "com.tinyspeck.slackmacgap", true, true};
    EXPECT_EQ(recorded.toJson(), (QJsonObject{{"name", "Slack"},
                                              {"bundlePrefix", "com.tinyspeck.slackmacgap"},
                                              {"enabled", true},
                                              {"autoRecord", true}}));
    EXPECT_EQ(WatchedApp::fromJson(recorded.toJson()), recorded);
    EXPECT_NE(recorded, slack);
    EXPECT_EQ(recorded.id(), slack.id());
    EXPECT_EQ((QSet<WatchedApp>{recorded, slack, slack}).size(), 2);
}
