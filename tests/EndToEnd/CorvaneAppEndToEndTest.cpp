#include "TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

QJsonObject onlyCallMeta() {
    const auto calls = QDir(test::home() + "/calls").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (calls.size() != 1)
        return {};
    return QJsonDocument::fromJson(test::readFile(test::home() + "/calls/" + calls[0] + "/meta.json"))
        .object();
}

QStringList toolRuns() {
    QStringList runs;
    for (const auto& line : test::readFile(test::home() + "/journal.jsonl").split('\n')) {
        const auto object = QJsonDocument::fromJson(line).object();
        QStringList args;
        for (const auto& arg : object.value("args").toArray())
            args << arg.toString();
        if (!args.isEmpty())
            runs << args.join(' ');
    }
    return runs;
}

void writeConfig() {
    test::writeFile(test::home() + "/config.json", R"({"detection": {"watchedApps": [
        {"name": "Zoom", "bundlePrefix": "us.zoom.xos", "enabled": true, "autoRecord": true}],
        "startDebounceSeconds": 1, "endGraceSeconds": 1}})");
}

// corvane-app in the test's home, over the simulated audio system playing the script.
void launch(QProcess& app, const QString& script) {
    const QString home = test::home();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CORVANE_HOME", home);
    environment.insert("CORVANE_CLI", CORVANE_FIXTURES_DIR "/fake-corvane");
    environment.insert("FAKE_JOURNAL", home + "/journal.jsonl");
    environment.insert("CORVANE_TEST_AUDIO", "simulated");
    environment.insert("CORVANE_TEST_AUDIO_SCRIPT", CORVANE_FIXTURES_DIR "/app/" + script);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(CORVANE_BIN_DIR "/corvane-app", {"-setupCompletedVersion", "1"});
}

} // namespace

// The whole road up to processing: a scripted Zoom call in an app marked "Always take notes" is
// detected, recorded and finalized as ended by the call.
TEST(CorvaneAppEndToEnd, AScriptedCallOfAnAlwaysTakeNotesAppIsRecordedUntilTheCallEnds) {
    const QString home = test::home();
    writeConfig();
    QProcess app;
    launch(app, "zoom-call.json");
    ASSERT_TRUE(app.waitForStarted());

    // Finalized, then handed to the tool for its notes.
    const bool finalized = test::processEventsUntil(
        [&] {
            const auto meta = onlyCallMeta();
            return meta.value("status").toString() == "recorded" &&
                   toolRuns().contains("process " + meta.value("id").toString() + " --resume");
        },
        30000);
    const QString log = QString::fromUtf8(test::readFile(home + "/logs/app.log"));
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(10000));
    ASSERT_TRUE(finalized) << log.toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "SIGTERM quits through the event loop";
    EXPECT_EQ(app.exitCode(), 0);

    const auto meta = onlyCallMeta();
    EXPECT_EQ(meta.value("endedBy").toString(), "call");
    EXPECT_EQ(meta.value("source").toObject().value("name").toString(), "Zoom");
    EXPECT_EQ(meta.value("tracks").toObject().value("mic").toObject().value("device").toString(),
              "Desk Microphone");
    EXPECT_TRUE(log.contains("INFO watching: Zoom"));
    EXPECT_TRUE(log.contains("INFO call started in Zoom"));
    EXPECT_TRUE(log.contains("INFO call ended in Zoom"));
}

TEST(CorvaneAppEndToEnd, QuittingDuringACallStopsTheRecordingFirst) {
    writeConfig();
    QProcess app;
    launch(app, "long-zoom-call.json");
    ASSERT_TRUE(app.waitForStarted());
    // Live: both tracks started (a start still in flight would be cancelled, leaving nothing).
    ASSERT_TRUE(test::processEventsUntil(
        [] {
            const auto id = onlyCallMeta().value("id").toString();
            return !id.isEmpty() && test::readFile(test::home() + "/logs/app.log")
                                        .contains("INFO recording " + id.toUtf8() + ":");
        },
        20000));
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(10000));
    const auto meta = onlyCallMeta();
    ASSERT_FALSE(meta.isEmpty()) << QDir(test::home() + "/calls").entryList().join(",").toStdString()
                                 << test::readFile(test::home() + "/logs/app.log").toStdString();
    EXPECT_EQ(meta.value("status").toString(), "recorded");
    EXPECT_EQ(meta.value("endedBy").toString(), "stop");
    EXPECT_TRUE(test::readFile(test::home() + "/logs/app.log")
                    .contains("INFO stopped " + meta.value("id").toString().toUtf8() + " before quitting"))
        << test::readFile(test::home() + "/logs/app.log").toStdString();
    EXPECT_FALSE(toolRuns().contains("process " + meta.value("id").toString() + " --resume"))
        << "processed by the next launch's recovery";
}
