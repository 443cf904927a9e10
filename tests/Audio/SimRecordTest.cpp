// The capture chain end to end, through the developer tool's simulated call, in a process of its
// own: what a recording leaves in the home, and what a killed one still holds.
#include "Audio/CafRepair.h"
#include "Support/Locks/LockOwner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <sndfile.h>

using namespace corvane;

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

QProcessEnvironment environment(const QString& failTrack = {}) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("CORVANE_HOME", test::home());
    env.remove("CORVANE_TEST_FAIL_TRACK");
    if (!failTrack.isEmpty())
        env.insert("CORVANE_TEST_FAIL_TRACK", failTrack);
    return env;
}

QString devtool() {
    return QStringLiteral(CORVANE_TOOLS_DIR "/corvane-devtool");
}

ToolRun simRecord(const QStringList& extra, const QString& failTrack = {}) {
    QProcess process;
    process.setProcessEnvironment(environment(failTrack));
    process.start(devtool(),
                  QStringList{"sim-record", "--source", "Slack", "--bundle", "com.tinyspeck.slackmacgap"} +
                      extra);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QStringList folders() {
    return QDir(test::home() + "/calls").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

QJsonObject meta(const QString& id) {
    return QJsonDocument::fromJson(test::readFile(test::home() + "/calls/" + id + "/meta.json")).object();
}

QString appLog() {
    return QString::fromUtf8(test::readFile(test::home() + "/logs/app.log"));
}

} // namespace

TEST(SimRecord, LeavesOneFinishedCallFolder) {
    const ToolRun run = simRecord({"--seconds", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList calls = folders();
    ASSERT_EQ(calls.size(), 1);
    const QString id = calls[0];
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d-\d{4}-slack-[0-9a-f]{6}$)").match(id).hasMatch())
        << id.toStdString();

    const QJsonObject written = meta(id);
    EXPECT_EQ(written["status"].toString(), "recorded");
    EXPECT_EQ(written["endedBy"].toString(), "stop");
    const QJsonObject tracks = written["tracks"].toObject();
    EXPECT_EQ(tracks["mic"].toObject()["device"].toString(), "Simulated Microphone");
    EXPECT_EQ(tracks["system"].toObject()["file"].toString(), "system.caf");
    EXPECT_FALSE(QFile::exists(test::home() + "/calls/" + id + "/.recording.lock"));
    for (const char* track : {"mic.caf", "system.caf"}) {
        const auto frames = test::trackFrames(test::home() + "/calls/" + id + "/" + track);
        ASSERT_TRUE(frames) << track;
        EXPECT_GE(*frames, 32000 - 160) << track;
    }

    const QString log = appLog();
    EXPECT_TRUE(log.contains("INFO recording " + id + ": system=true mic=Simulated Microphone"))
        << log.toStdString();
    EXPECT_TRUE(QRegularExpression("INFO stopped " + id + R"( after \d+s, peaks: system=0\.\d+ mic=0\.\d+)")
                    .match(log)
                    .hasMatch())
        << log.toStdString();
}

TEST(SimRecord, RecordsWithoutTheTrackThatWasAskedToFail) {
    const ToolRun run = simRecord({"--seconds", "0.5"}, "mic");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(folders().size(), 1);
    const QJsonObject tracks = meta(folders()[0])["tracks"].toObject();
    EXPECT_FALSE(tracks.contains("mic"));
    EXPECT_TRUE(tracks.contains("system"));
    EXPECT_TRUE(
        appLog().contains("ERROR microphone capture unavailable: QA: the mic track was asked to fail"));
}

TEST(SimRecord, FailsAndLeavesNoFolderWhenNoTrackCanStart) {
    const ToolRun run = simRecord({"--seconds", "0.5", "--no-tap"}, "mic");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("Neither the call audio nor the microphone could be captured"))
        << run.err.toStdString();
    EXPECT_TRUE(folders().isEmpty());
}

TEST(SimRecord, AKilledRecordingKeepsAllButTheLastSecond) {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(devtool(), {"sim-record", "--source", "Slack", "--seconds", "120"});
    ASSERT_TRUE(process.waitForStarted());

    // The tool reports each tenth of a second once its recorders have handled it.
    double fed = 0;
    QByteArray pending;
    while (fed < 3.0 && process.waitForReadyRead(30000)) {
        pending += process.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith("fed "))
                fed = line.mid(4).toDouble();
        }
    }
    ASSERT_GE(fed, 3.0);
    ::kill(pid_t(process.processId()), SIGKILL);
    ASSERT_TRUE(process.waitForFinished());

    ASSERT_EQ(folders().size(), 1);
    const QString folder = test::home() + "/calls/" + folders()[0];
    EXPECT_EQ(meta(folders()[0])["status"].toString(), "recording");
    const auto lock = LockFile::read(folder + "/.recording.lock");
    ASSERT_TRUE(lock.owner());
    EXPECT_EQ(LockFile::liveness(*lock.owner(), LockFile::lookup()), OwnerState::stale);

    const auto atLeast = sf_count_t((fed - 1.0) * 16000);
    for (const char* track : {"mic.caf", "system.caf"}) {
        const QString path = folder + "/" + track;
        const auto readable = test::trackFrames(path);
        ASSERT_TRUE(readable) << track << " cannot be read after the kill";
        EXPECT_GE(*readable, atLeast) << track;
        const auto repaired = CafRepair::repair(path);
        ASSERT_TRUE(repaired) << repaired.error().toStdString();
        const auto frames = test::trackFrames(path);
        ASSERT_TRUE(frames) << track;
        EXPECT_GE(*frames, atLeast) << track;
        EXPECT_EQ(*frames, repaired->frames);
    }
}
