// `recover --finalize-only --json` on homes made by the recording chain.
#include "ToolRunner.h"

#include "Pipeline/PipelineRunner.h"
#include "Store/CallModels.h"
#include "Support/Locks/LockOwner.h"
#include "Support/Locks/RecordingLease.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

ToolRun recover(const QStringList& extra = {}) {
    // No programs on PATH: what the recovered calls wait for is then known.
    return runTool(QStringList{"recover"} + extra + QStringList{"--finalize-only", "--json"},
                   toolEnvironment(""));
}

QList<QJsonObject> eventsOf(const ToolRun& run, const QString& kind) {
    QList<QJsonObject> result;
    for (const QJsonObject& event : run.events())
        if (event["event"].toString() == kind)
            result << event;
    return result;
}

// A call folder left "recording" whose lock names the given holder.
QString leftRecording(const QString& id, const QByteArray& lock) {
    writeFile(callPath(id, "meta.json"), R"({"id": ")" + id.toUtf8() + R"(", "source": {"name": "Zoom"},
        "startedAt": "2026-03-04T09:15:02.345Z", "tracks": {}, "status": "recording"})");
    if (!lock.isEmpty())
        writeFile(callPath(id, RecordingLease::fileName), lock);
    return id;
}

} // namespace

TEST(ToolRecover, FinalizesARecordingKilledMidCallAndItsTracksReadBackWhole) {
    const auto [id, fed] = simRecordingKilled(2.0);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_GE(fed, 2.0);

    const ToolRun run = recover();
    ASSERT_EQ(run.exitCode, 0) << run.err.join('\n').toStdString();
    const auto recovered = eventsOf(run, "recovered");
    ASSERT_EQ(recovered.size(), 1);
    EXPECT_EQ(recovered[0]["id"].toString(), id);
    EXPECT_EQ(recovered[0]["source"].toString(), "Slack");
    EXPECT_EQ(recovered[0]["waitingFor"].toString(), "whisper-cli");
    const double duration = recovered[0]["durationSeconds"].toDouble();
    EXPECT_GE(duration, fed - 1.0);
    EXPECT_EQ(eventsOf(run, "ready").size(), 1);

    const CallMeta meta = metaOf(id);
    EXPECT_EQ(meta.status, CallStatus::recorded);
    EXPECT_EQ(meta.endedBy, "interruption");
    EXPECT_EQ(meta.timingIsEstimated, true);
    EXPECT_EQ(meta.durationSeconds, duration);
    const QJsonObject raw = QJsonDocument::fromJson(readFile(callPath(id, "meta.json"))).object();
    EXPECT_TRUE(raw["tracks"].toObject().contains("mic")) << "the recorder's keys stay";
    EXPECT_TRUE(raw.contains("endedAt"));
    EXPECT_FALSE(QFileInfo::exists(callPath(id, RecordingLease::fileName)));
    EXPECT_FALSE(QFileInfo::exists(callPath(id, ".processing.lock")));

    for (const char* track : {"mic.caf", "system.caf"}) {
        const auto frames = trackFrames(callPath(id, track));
        ASSERT_TRUE(frames) << track;
        EXPECT_GE(*frames, qint64((fed - 1.0) * 16000)) << track;
        EXPECT_LE(double(*frames) / 16000, duration) << track;
    }

    // A second run finds the call recorded, not recording.
    const ToolRun again = recover();
    EXPECT_TRUE(eventsOf(again, "recovered").isEmpty());
    EXPECT_EQ(eventsOf(again, "ready").size(), 1);
}

TEST(ToolRecover, LeavesRecordingsAloneWhoseHolderMayStillRun) {
    // The test process itself is the live holder; a lock that cannot be read is no proof of death.
    const QStringList ids{leftRecording("live-holder", ProcessIdentity::current().encode()),
                          leftRecording("bare-pid", QByteArray::number(ProcessIdentity::current().pid)),
                          leftRecording("garbled", "{\"pid\": \"me\"}")};
    QMap<QString, QByteArray> before;
    for (const QString& id : ids)
        before[id] = readFile(callPath(id, "meta.json"));

    const ToolRun run = recover();
    EXPECT_EQ(run.exitCode, 0);
    QStringList untouched;
    for (const QJsonObject& event : eventsOf(run, "ownership-unknown"))
        untouched << event["id"].toString();
    untouched.sort();
    EXPECT_EQ(untouched, (QStringList{"bare-pid", "garbled", "live-holder"}));
    EXPECT_TRUE(eventsOf(run, "recovered").isEmpty());
    for (const QString& id : ids) {
        EXPECT_EQ(readFile(callPath(id, "meta.json")), before[id]) << id.toStdString();
        EXPECT_TRUE(QFileInfo::exists(callPath(id, RecordingLease::fileName))) << id.toStdString();
    }
}

TEST(ToolRecover, LeavesARecordingToTheRunThatProcessesIt) {
    leftRecording("in-hand", "999999999");
    writeFile(callPath("in-hand", ".processing.lock"), ProcessIdentity::current().encode());
    const QByteArray before = readFile(callPath("in-hand", "meta.json"));

    const ToolRun sweep = recover();
    EXPECT_EQ(sweep.exitCode, 0);
    EXPECT_EQ(sweep.events().size(), 1) << "only the end of the sweep";
    const ToolRun named = recover({"in-hand"});
    EXPECT_EQ(named.exitCode, 75);
    EXPECT_EQ(named.lastErrorLine(), "Another process is already working on in-hand.");
    EXPECT_EQ(readFile(callPath("in-hand", "meta.json")), before);
    EXPECT_EQ(readFile(callPath("in-hand", ".processing.lock")), ProcessIdentity::current().encode());
}

TEST(ToolRecover, FinalizesARecordingWithoutLockOrTracks) {
    leftRecording("no-lock", {});
    const ToolRun run = recover({"no-lock"});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(eventsOf(run, "recovered").size(), 1);
    EXPECT_FALSE(eventsOf(run, "recovered")[0].contains("durationSeconds"));
    EXPECT_EQ(metaOf("no-lock").status, CallStatus::recorded);
}

TEST(ToolRecover, ReportsReadyOnlyUnsettledCallsNobodyProcesses) {
    const QString recorded = simRecorded(0.5);
    ASSERT_FALSE(recorded.isEmpty());
    auto copyWithStatus = [&](const QString& id, const char* status) {
        QJsonObject meta = QJsonDocument::fromJson(readFile(callPath(recorded, "meta.json"))).object();
        meta["id"] = id;
        meta["status"] = status;
        writeFile(callPath(id, "meta.json"), QJsonDocument(meta).toJson());
    };
    copyWithStatus("done-call", "done");
    copyWithStatus("failed-call", "failed");
    copyWithStatus("busy-call", "transcribing");
    writeFile(callPath("busy-call", ".processing.lock"), ProcessIdentity::current().encode());
    copyWithStatus("abandoned-call", "summarizing");
    writeFile(callPath("abandoned-call", ".processing.lock"), "999999999");

    const ToolRun run = recover();
    QStringList ready;
    for (const QJsonObject& event : eventsOf(run, "ready"))
        ready << event["id"].toString();
    // Calls come in name order; a lock whose holder is gone does not count.
    EXPECT_EQ(ready, (QStringList{recorded, "abandoned-call"}));
    EXPECT_EQ(run.events().last()["event"].toString(), "complete");
}

TEST(ToolRecover, ErrorsAreClearAndChangeNothing) {
    writeFile(callPath("damaged", "meta.json"), "{\"id\": \"damaged\", \"status\": \"recording\"");
    writeFile(callPath("wrong-status", "meta.json"),
              R"({"id": "wrong-status", "source": {"name": "Zoom"}, "startedAt": "x", "status": "Done"})");
    const QByteArray damaged = readFile(callPath("damaged", "meta.json"));

    const ToolRun sweep = recover();
    EXPECT_NE(sweep.exitCode, 0);
    const auto errors = eventsOf(sweep, "error");
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0]["id"].toString(), "damaged");
    EXPECT_TRUE(errors[0]["message"].toString().startsWith("meta.json of damaged cannot be read: "));
    EXPECT_EQ(readFile(callPath("damaged", "meta.json")), damaged);

    // A refused id is a usage error, as for process, and the sentence names what is wrong with it.
    const struct {
        QStringList args;
        QString lastLine;
        int exitCode;
    } cases[] = {
        {{"../damaged"}, "\"../damaged\" is not a call id: it contains \"/\".", 64},
        {{".hidden"}, "\".hidden\" is not a call id: it begins with \".\".", 64},
        {{QString("a\nb")}, "\"a?b\" is not a call id: it contains the control character U+000A.", 64},
        {{QString(256, 'x')},
         "\"" + QString(256, 'x') +
             "\" is not a call id: it is 256 bytes long, longer than the 255 a folder name may have.",
         64},
        {{"absent"}, "There is no call absent in " + home() + "/calls.", 1},
        {{"one", "two"},
         "recover takes one call id at most and the options --finalize-only and --json; see corvane "
         "recover --help.",
         64},
    };
    for (const auto& c : cases) {
        const ToolRun run = recover(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_EQ((run.err.join('\n')).toStdString(), c.lastLine.toStdString());
    }

    auto env = toolEnvironment("");
    env.insert("CORVANE_HOME", home() + "/missing");
    const ToolRun missing = runTool({"recover", "--finalize-only", "--json"}, env);
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_EQ(missing.lastErrorLine().toStdString(),
              "There is no Corvane home at " + home().toStdString() + "/missing.");
    EXPECT_FALSE(QFileInfo::exists(home() + "/missing"));
}

TEST(ToolRecover, RunsOnTheApplicationsHousekeepingLane) {
    const auto [id, fed] = simRecordingKilled(1.0);
    ASSERT_FALSE(id.isEmpty());
    qputenv("CORVANE_CLI", QFile::encodeName(corvaneTool()));
    PipelineRunner runner;
    QStringList lines;
    std::optional<PipelineOutcome> outcome;
    runner.run(
        {"recover", "--finalize-only", "--json"}, PipelineRunner::Lane::housekeeping,
        [&](const QString& line) { lines << line; }, [&](const PipelineOutcome& o) { outcome = o; });
    ASSERT_TRUE(processEventsUntil([&] { return outcome.has_value(); }, 30000));
    qunsetenv("CORVANE_CLI");
    EXPECT_EQ(*outcome, PipelineOutcome::succeeded());
    EXPECT_TRUE(lines.contains(QStringLiteral(R"({"event":"ready","id":"%1"})").arg(id)))
        << lines.join('\n').toStdString();
    EXPECT_EQ(metaOf(id).status, CallStatus::recorded);
    EXPECT_TRUE(readFile(home() + "/logs/pipeline.log").contains("$ corvane recover --finalize-only --json"));
}
