#include "GateTestLog.h"

#include "Support/Notices/CallPrompt.h"

#include "Support/Foundation/SerialQueue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
const WatchedApp zoom{"Zoom", "us.zoom.xos"};
const WatchedApp slack{"Slack", "com.tinyspeck.slackmacgap"};

struct Model {
    bool inCall = true;
    bool recording = false;
    bool gateOpen = true;
    bool refuseWrites = false;
    QList<WatchedApp> apps{slack, zoom};
    std::vector<QString> started;
    std::vector<QString> withdrawn;
    int reloads = 0;

    CallPrompt prompt{CallPrompt::Host{
        [this](const QString& id) { withdrawn.push_back(id); },
        [this](const WatchedApp&) { return inCall; },
        [this] { return recording; },
        [this] { return gateOpen; },
        [this](const WatchedApp& app) { started.push_back(app.name); },
        [this] { return apps; },
        [this](const QList<WatchedApp>& list) { apps = list; },
        [this] { ++reloads; },
        test::home() + "/config.json",
        [this](const QByteArray&) -> CorvaneConfig::Result {
            if (refuseWrites)
                return std::unexpected(CorvaneConfig::WriteError::rejected("refused by the test"));
            return {};
        },
    }};
};

std::optional<bool> autoRecordInFile(const QString& bundlePrefix) {
    const auto document = QJsonDocument::fromJson(test::readFile(test::home() + "/config.json")).object();
    for (const auto entry : document["detection"].toObject()["watchedApps"].toArray()) {
        if (entry.toObject()["bundlePrefix"].toString() == bundlePrefix)
            return entry.toObject()["autoRecord"].toBool();
    }
    return std::nullopt;
}
} // namespace

TEST(CallPrompt, DecisionsAreLoggedAndStartOnlyWhileTheCallGoesOnAndNothingRecords) {
    struct Case {
        PromptDecision decision;
        bool inCall;
        bool recording;
        bool starts;
    };
    for (const Case c : {Case{PromptDecision::record(false), true, false, true},
                         Case{PromptDecision::decline(), true, false, false},
                         Case{PromptDecision::record(false), false, false, false},
                         Case{PromptDecision::record(false), true, true, false},
                         Case{PromptDecision::record(true), false, false, false}}) {
        Model model;
        model.inCall = c.inCall;
        model.recording = c.recording;
        const auto handler = model.prompt.handlerFor(zoom);
        handler(c.decision);
        EXPECT_EQ(model.started.size(), c.starts ? 1u : 0u) << c.decision.describe().toStdString();
        EXPECT_EQ(model.withdrawn, std::vector<QString>{"us.zoom.xos"});
    }
    EXPECT_EQ(test::appLogLines(),
              (QStringList{"INFO prompt for Zoom: record", "INFO prompt for Zoom: decline",
                           "INFO prompt for Zoom: record", "INFO prompt for Zoom: record",
                           "INFO prompt for Zoom: record always"}));
    EXPECT_FALSE(QFile::exists(test::home() + "/config.json"))
        << "a decision that starts nothing writes nothing";
}

TEST(CallPrompt, RecordAlwaysMarksTheAppInTheFileAndAtOnceInMemory) {
    Model model;
    test::writeFile(
        test::home() + "/config.json",
        R"({"detection": {"watchedApps": [{"name": "Zoom", "bundlePrefix": "us.zoom.xos"}]}, "x": 1})");
    model.prompt.decide(zoom, PromptDecision::record(true));
    EXPECT_EQ(model.started, std::vector<QString>{"Zoom"});
    EXPECT_TRUE(model.apps[1].autoRecord) << "marked before the write has finished";
    EXPECT_FALSE(model.apps[0].autoRecord);
    EXPECT_TRUE(test::processEventsUntil([] { return autoRecordInFile("us.zoom.xos") == true; }));
    EXPECT_EQ(model.reloads, 0) << "a written file is noticed by the configuration watcher";
}

TEST(CallPrompt, RecordAlwaysWithAClosedGateWritesNothing) {
    Model model;
    model.gateOpen = false;
    model.prompt.decide(zoom, PromptDecision::record(true));
    EXPECT_EQ(model.started, std::vector<QString>{"Zoom"})
        << "the start asks the gate itself and shows its notice";
    EXPECT_FALSE(model.apps[1].autoRecord);
    CorvaneConfig::writes().sync([] {});
    EXPECT_FALSE(QFile::exists(test::home() + "/config.json"));
}

TEST(CallPrompt, AFailedWriteReloadsTheConfiguration) {
    Model model;
    model.refuseWrites = true;
    model.prompt.setAutoRecord(true, slack);
    EXPECT_TRUE(model.apps[0].autoRecord);
    EXPECT_TRUE(test::processEventsUntil([&] { return model.reloads == 1; }));
    EXPECT_FALSE(QFile::exists(test::home() + "/config.json"));
}

TEST(CallPrompt, TheAnnouncementTellsHowToAnswer) {
    const auto english = [](const QString& text) { return text; };
    struct Case {
        HotKey::Shortcut shortcut;
        bool mirrored;
        const char* text;
    };
    for (const Case c : {
             Case{HotKey::Shortcut::off, true, "Call detected in Zoom. Open Notification Center to answer."},
             Case{HotKey::Shortcut::off, false,
                  "Call detected in Zoom. Open Corvane in the menu bar to take notes."},
             Case{HotKey::Shortcut::optionCommandR, true,
                  "Call detected in Zoom. Press Option-Command-R to answer with the keyboard."},
             Case{HotKey::Shortcut::controlOptionCommandA, false,
                  "Call detected in Zoom. Press Control-Option-Command-A to answer with the keyboard."},
         })
        EXPECT_EQ(CallPrompt::announcement("Zoom", c.shortcut, c.mirrored, english), c.text);
    EXPECT_EQ(CallPrompt::announcement("%@ Call", HotKey::Shortcut::optionCommandA, false, english),
              "Call detected in %@ Call. Press Option-Command-A to answer with the keyboard.");
}
