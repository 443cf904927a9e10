// corvane-app driven by its QA launch hooks: a link starts a manual recording, then sleep or quit
// ends it the way the system would.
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

QString appLog() {
    return QString::fromUtf8(test::readFile(test::home() + "/logs/app.log"));
}

// Runs corvane-app with the hooks until it quits by itself.
void runWithHooks(const std::map<QString, QString>& hooks) {
    test::writeFile(test::home() + "/config.json", R"({"detection": {"watchedApps": [
        {"name": "Slack", "bundlePrefix": "com.tinyspeck.slackmacgap"}]}})");
    QProcess app;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CORVANE_HOME", test::home());
    environment.insert("CORVANE_CLI", CORVANE_FIXTURES_DIR "/fake-corvane");
    environment.insert("FAKE_JOURNAL", test::home() + "/journal.jsonl");
    environment.insert("CORVANE_TEST_AUDIO", "simulated");
    environment.insert("CORVANE_TEST_AUDIO_SCRIPT", CORVANE_FIXTURES_DIR "/app/microphone-only.json");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto& [name, value] : hooks)
        environment.insert(name, value);
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(CORVANE_BIN_DIR "/corvane-app", {"-setupCompletedVersion", "1"});
    ASSERT_TRUE(app.waitForStarted());
    ASSERT_TRUE(app.waitForFinished(30'000)) << appLog().toStdString();
    EXPECT_EQ(app.exitCode(), 0);
}
} // namespace

TEST(QALaunchHooksEndToEnd, ALinkStartsAManualRecordingAndQuitFinalizesIt) {
    runWithHooks({{"CORVANE_TEST_URL", "corvane://record/start?source=Zoom"},
                  {"CORVANE_TEST_SHORTCUT_AFTER", "2.5"},
                  {"CORVANE_TEST_QUIT_AFTER", "3.5"}});
    const auto meta = onlyCallMeta();
    EXPECT_EQ(meta.value("status").toString(), "recorded");
    EXPECT_EQ(meta.value("endedBy").toString(), "stop");
    const QString log = appLog();
    for (const QString& line :
         {QString("INFO qa hooks: delivering corvane://record/start?source=Zoom"),
          QString("INFO a link from the QA hooks starts a recording named \"Zoom\""),
          QString("INFO qa hooks: pressing the Corvane shortcut in process"),
          QString("INFO qa hooks: after the shortcut, recording=started"), QString("INFO qa hooks: quitting"),
          "INFO stopped " + meta.value("id").toString() + " before quitting"})
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
}

TEST(QALaunchHooksEndToEnd, SleepDuringARecordingStopsItWithSleepAndProcessesIt) {
    runWithHooks({{"CORVANE_TEST_URL", "corvane://record/start"},
                  {"CORVANE_TEST_SLEEP_AFTER", "3.5"},
                  {"CORVANE_TEST_WAKE_AFTER", "4"},
                  {"CORVANE_TEST_QUIT_AFTER", "6"}});
    const auto meta = onlyCallMeta();
    EXPECT_EQ(meta.value("endedBy").toString(), "sleep");
    const QString id = meta.value("id").toString();
    const QString log = appLog();
    for (const QString& line : {QString("INFO qa hooks: posting PrepareForSleep(true)"),
                                QString("INFO qa hooks: posting PrepareForSleep(false)")})
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
    EXPECT_TRUE(QString::fromUtf8(test::readFile(test::home() + "/journal.jsonl"))
                    .contains("\"process\", \"" + id + "\", \"--resume\""))
        << test::readFile(test::home() + "/journal.jsonl").toStdString();
}
