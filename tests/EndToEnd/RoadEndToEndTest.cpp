// The road end to end: a fake call app on a private PulseAudio, in an app marked "Always take
// notes", is detected, recorded, stopped after the end grace when it leaves, finalized as ended by
// the call and handed to the tool.
#include "PulseServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::FakeApp;
using corvane::test::PulseServer;
using corvane::test::SoundServerKind;

namespace {
const FakeApp zoomApp{"us.zoom.xos", "zoom", "434343"};

QJsonObject onlyCallMeta() {
    const auto calls = QDir(test::home() + "/calls").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (calls.size() != 1)
        return {};
    return QJsonDocument::fromJson(test::readFile(test::home() + "/calls/" + calls[0] + "/meta.json"))
        .object();
}

QString readLog(const QString& name) {
    return QString::fromUtf8(test::readFile(test::home() + "/logs/" + name));
}
} // namespace

TEST(RoadEndToEnd, ACallIsDetectedRecordedEndedByTheCallAndHandedToTheTool) {
    auto started = PulseServer::start(SoundServerKind::pulseAudio);
    if (!started)
        GTEST_SKIP() << started.error().toStdString();
    const auto& server = *started;
    server->exportToEnvironment();

    test::writeFile(test::home() + "/config.json", R"({"detection": {"watchedApps": [
        {"name": "Zoom", "bundlePrefix": "us.zoom.xos", "enabled": true, "autoRecord": true}],
        "startDebounceSeconds": 1, "endGraceSeconds": 1}})");
    QProcess app;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CORVANE_HOME", test::home());
    environment.insert("CORVANE_CLI", CORVANE_FIXTURES_DIR "/fake-corvane");
    environment.insert("FAKE_JOURNAL", test::home() + "/journal.jsonl");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("CORVANE_TEST_AUDIO");
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(CORVANE_BIN_DIR "/corvane-app", {"-setupCompletedVersion", "1"});
    ASSERT_TRUE(app.waitForStarted());
    ASSERT_TRUE(
        test::processEventsUntil([] { return readLog("app.log").contains("watching: Zoom"); }, 20'000))
        << readLog("app.log").toStdString();

    auto voice = server->feedMicrophone(660);
    auto microphone = server->holdSource(zoomApp);
    auto speaker = server->playTone(zoomApp, 440);
    QString id;
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            id = onlyCallMeta().value("id").toString();
            return !id.isEmpty() && readLog("app.log").contains("INFO recording " + id + ":");
        },
        20'000))
        << readLog("app.log").toStdString()
        << QDir(test::home() + "/calls").entryList().join(",").toStdString()
        << QJsonDocument(onlyCallMeta()).toJson().toStdString();
    EXPECT_EQ(onlyCallMeta().value("status").toString(), "recording");

    // The app leaves the call.
    speaker->stop();
    microphone->stop();
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return onlyCallMeta().value("status").toString() != "recording"; }, 20'000))
        << readLog("app.log").toStdString();
    const auto meta = onlyCallMeta();
    EXPECT_EQ(meta.value("endedBy").toString(), "call");
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            return test::readFile(test::home() + "/journal.jsonl")
                .contains(QString("\"process\", \"" + id + "\", \"--resume\"").toUtf8());
        },
        20'000))
        << test::readFile(test::home() + "/journal.jsonl").toStdString();

    app.terminate();
    ASSERT_TRUE(app.waitForFinished(20'000));
    const QString log = readLog("app.log");
    for (const QString& line : {QString("INFO call started in Zoom"), "INFO recording " + id + ":"})
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
    EXPECT_TRUE(readLog("pipeline.log").contains(id)) << readLog("pipeline.log").toStdString();
}
