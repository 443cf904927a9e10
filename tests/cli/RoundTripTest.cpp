// What crosses from the recorder to the tool and back to the application: call ids, lock files,
// damaged or linked tracks, and notes that must belong to their transcript.
#include "ProcessFixtures.h"

#include "Pipeline/RecoveryEvent.h"
#include "Store/CallFolder.h"
#include "Store/CallModels.h"
#include "Store/CallScanCache.h"
#include "Store/CallTranscript.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

std::string explain(const ToolRun& run) {
    return (run.out + run.err).join('\n').toStdString();
}

// The tracks of the transcript's segments, each once, in order of first appearance.
QStringList transcribedTracks(const QString& id) {
    const auto transcript = CallTranscript::decode(readFile(callPath(id, "transcript.json")));
    QStringList tracks;
    if (!transcript)
        return tracks;
    for (const auto& segment : transcript->segments)
        if (!tracks.contains(segment.track))
            tracks << segment.track;
    return tracks;
}

// The calls the application's scan lists, by id.
QHash<QString, CallRecord> listed() {
    CallScanCache cache(home() + "/calls");
    QHash<QString, CallRecord> byID;
    for (const CallRecord& record : cache.scan())
        byID.insert(record.id(), record);
    return byID;
}

QList<RecoveryEvent> recoveryEvents(const ToolRun& run) {
    QList<RecoveryEvent> events;
    for (const QString& line : run.out)
        if (const auto event = RecoveryEvent::parse(line))
            events << *event;
    return events;
}

void setModified(const QString& path, int secondsAgo) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo),
                                 QFileDevice::FileModificationTime));
}

} // namespace

TEST(RoundTrip, ACallFromAThreeHundredCharacterSourceIsRecordedListedRecoveredAndProcessed) {
    installModel();
    QString source;
    for (int i = 0; i < 15; ++i)
        source += "Very Long App Name ";
    source += QString(15, 'x');
    ASSERT_EQ(source.size(), 300);
    const QString id = simRecorded(1, source);
    ASSERT_FALSE(id.isEmpty()) << "the recording did not start";

    // Short enough for every rule, with the date and the random tail kept.
    EXPECT_LE(id.toUtf8().size(), CallFolder::maximumRecordedIdBytes);
    EXPECT_TRUE(
        QRegularExpression(R"(^\d{4}-\d\d-\d\d-\d{4}-very-long-app-name-very-[a-z-]*[a-z]-[0-9a-f]{6}$)")
            .match(id)
            .hasMatch())
        << id.toStdString();
    ASSERT_TRUE(listed().contains(id));

    // Unfinished, the recovery sweep reports it as the application reads the lines.
    const ToolRun recover = runTool({"recover", "--finalize-only", "--json"});
    ASSERT_EQ(recover.exitCode, 0) << explain(recover);
    const auto events = recoveryEvents(recover);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const RecoveryEvent& e) {
        return e.kind == RecoveryEvent::Kind::ready && e.id == id;
    })) << explain(recover);

    const ToolRun run = runTool({"process", id}, processEnvironment());
    ASSERT_EQ(run.exitCode, 0) << explain(run);
    EXPECT_EQ(metaOf(id).status, CallStatus::done);
    EXPECT_EQ(listed().value(id).meta.status, CallStatus::done);
}

TEST(RoundTrip, AnUnreadableProcessingLockIsHeldWithinItsGraceAndClearedAfter) {
    installModel();
    const QString id = makeRecordedCall();
    const QString lock = callPath(id, ".processing.lock");
    for (const QByteArray& garbage : {QByteArray(), QByteArray("{"), QByteArray(R"({"pid":"x"})")}) {
        ASSERT_TRUE(writeFile(lock, garbage));
        // Just written: the moment between creating and writing a lock.
        const ToolRun young = runTool({"process", id}, processEnvironment());
        EXPECT_EQ(young.exitCode, 75) << garbage.toStdString() << "\n" << explain(young);
        EXPECT_EQ(listed().value(id).processingOwner, OwnerState::unknown) << garbage.toStdString();
        const ToolRun held = runTool({"recover", id, "--finalize-only", "--json"});
        EXPECT_EQ(held.exitCode, 75);
        ASSERT_FALSE(held.events().isEmpty());
        EXPECT_EQ(held.events().last()["event"].toString(), "complete");

        setModified(lock, 60);
        EXPECT_EQ(listed().value(id).processingOwner, OwnerState::stale) << garbage.toStdString();
    }

    const ToolRun run = runTool({"process", id}, processEnvironment());
    ASSERT_EQ(run.exitCode, 0) << explain(run);
    EXPECT_TRUE(run.err.join('\n').contains("Removed the left-over")) << explain(run);
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_EQ(metaOf(id).status, CallStatus::done);
}

TEST(RoundTrip, EveryReadableTrackIsTranscribedAndTheDamagedOneIsNamed) {
    installModel();
    const struct {
        const char* name;
        QStringList damaged;
        QStringList missing;
        CallStatus status;
        QStringList heard;
        std::optional<QString> notice;
    } cases[] = {
        {"mic damaged",
         {"mic"},
         {},
         CallStatus::done,
         {"system"},
         "The microphone track could not be read, so the notes cover only the call side."},
        {"system damaged",
         {"system"},
         {},
         CallStatus::done,
         {"mic"},
         "The call audio track could not be read, so the notes cover only your side."},
        {"both damaged", {"mic", "system"}, {}, CallStatus::failed, {}, std::nullopt},
        {"one missing", {}, {"mic"}, CallStatus::done, {"system"}, std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = makeRecordedCall({.id = QString("2026-03-04-0915-slack-00000%1").arg(n++)});
        for (const QString& track : c.damaged)
            ASSERT_TRUE(writeFile(callPath(id, track + ".caf"), "caff but not really a track"));
        for (const QString& track : c.missing)
            ASSERT_TRUE(QFile::remove(callPath(id, track + ".caf")));

        const ToolRun run = runTool({"process", id}, processEnvironment());
        EXPECT_EQ(run.exitCode, c.status == CallStatus::done ? 0 : 1) << c.name << "\n" << explain(run);
        const CallMeta meta = metaOf(id);
        EXPECT_EQ(meta.status, c.status) << c.name;
        EXPECT_EQ(meta.unreadableTracks, c.damaged) << c.name;
        if (c.status == CallStatus::done) {
            EXPECT_EQ(transcribedTracks(id), c.heard) << c.name;
            const QJsonArray diagnostics =
                QJsonDocument::fromJson(readFile(callPath(id, "transcript.json")))["diagnostics"].toArray();
            EXPECT_EQ(diagnostics.size(), c.damaged.size()) << c.name;
            for (const QJsonValue& entry : diagnostics) {
                EXPECT_EQ(entry["file"].toString(), entry["track"].toString() + ".caf") << c.name;
                EXPECT_FALSE(entry["reason"].toString().isEmpty()) << c.name;
            }
        } else {
            EXPECT_TRUE(
                meta.error->startsWith("No usable audio is available: the recording files are unreadable"))
                << meta.error->toStdString();
        }
        EXPECT_EQ(unreadableTrackNotice(meta), c.notice) << c.name;
    }
}

TEST(RoundTrip, LinkedTracksAndMetaJsonAreLeftAloneByRecoveryAndProcessing) {
    installModel();
    // A killed recording whose microphone track is a link to a file outside the call folder.
    const QString outside = home() + "/outside.caf";
    const QString recordingId = makeRecordedCall({.id = "2026-03-04-0915-slack-aaaaaa"});
    QJsonObject meta = metaObject(recordingId);
    meta["status"] = "recording";
    writeFile(callPath(recordingId, "meta.json"), QJsonDocument(meta).toJson());
    ASSERT_TRUE(QFile::rename(callPath(recordingId, "mic.caf"), outside));
    ASSERT_TRUE(QFile::link(outside, callPath(recordingId, "mic.caf")));
    // Half a frame past the data chunk, as a killed recorder leaves it: mending would cut it off.
    ASSERT_TRUE(writeFile(outside, readFile(outside) + "x"));
    const QByteArray before = readFile(outside);

    const ToolRun recover = runTool({"recover", "--finalize-only", "--json"});
    EXPECT_EQ(recover.exitCode, 0) << explain(recover);
    EXPECT_EQ(readFile(outside), before);
    EXPECT_EQ(metaOf(recordingId).status, CallStatus::recorded);
    EXPECT_EQ(metaOf(recordingId).unreadableTracks, QStringList{"mic"});

    const ToolRun run = runTool({"process", recordingId}, processEnvironment());
    ASSERT_EQ(run.exitCode, 0) << explain(run);
    EXPECT_EQ(readFile(outside), before);
    EXPECT_TRUE(QFileInfo(callPath(recordingId, "mic.caf")).isSymLink());
    EXPECT_EQ(transcribedTracks(recordingId), QStringList{"system"});
    EXPECT_EQ(metaOf(recordingId).unreadableTracks, QStringList{"mic"});

    // A meta.json that is a link: the call is not processed and the file behind it stays.
    const QString linkedId = makeRecordedCall({.id = "2026-03-04-0915-slack-bbbbbb"});
    const QString outsideMeta = home() + "/outside-meta.json";
    ASSERT_TRUE(QFile::rename(callPath(linkedId, "meta.json"), outsideMeta));
    ASSERT_TRUE(QFile::link(outsideMeta, callPath(linkedId, "meta.json")));
    const QByteArray metaBefore = readFile(outsideMeta);
    const ToolRun refused = runTool({"process", linkedId}, processEnvironment());
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.lastErrorLine().contains("is a symbolic link, which is left alone"))
        << explain(refused);
    EXPECT_EQ(readFile(outsideMeta), metaBefore);
}

TEST(RoundTrip, NotesAlwaysBelongToTheTranscriptBesideThem) {
    installModel();
    const QString id = makeRecordedCall();
    ASSERT_EQ(runTool({"process", id}, processEnvironment()).exitCode, 0);
    ASSERT_TRUE(QFileInfo::exists(callPath(id, "summary.json")));

    // A summary that fails after a new transcript: no notes of the old one remain.
    QProcessEnvironment failing = processEnvironment();
    failing.insert("CLAUDE_FAKE_ERROR", "the service is down");
    const ToolRun again = runTool({"process", id}, failing);
    EXPECT_NE(again.exitCode, 0);
    EXPECT_EQ(metaOf(id).status, CallStatus::failed);
    EXPECT_FALSE(QFileInfo::exists(callPath(id, "summary.json")));
    EXPECT_FALSE(QFileInfo::exists(callPath(id, "summary.md")));

    // Summarizing only, failing: the notes of this very transcript stay.
    ASSERT_EQ(runTool({"process", id, "--only", "summarize"}, processEnvironment()).exitCode, 0);
    const QByteArray current = readFile(callPath(id, "summary.json"));
    const ToolRun only = runTool({"process", id, "--only", "summarize"}, failing);
    EXPECT_NE(only.exitCode, 0);
    EXPECT_EQ(readFile(callPath(id, "summary.json")), current);
    EXPECT_EQ(metaOf(id).status, CallStatus::failed);
    EXPECT_TRUE(metaOf(id).error.has_value());
}

TEST(RoundTrip, AnEngineEndedByASignalIsReportedWithThatSignal) {
    installModel();
    const QString engine = home() + "/aborting-whisper";
    ASSERT_TRUE(writeFile(engine, "#!/bin/sh\nkill -TERM $$\n"));
    QFile::setPermissions(engine, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeConfig({{"binaries", QJsonObject{{"whisperCli", engine}}}});
    const QString id = makeRecordedCall();

    const ToolRun run = runTool({"process", id}, processEnvironment());
    EXPECT_EQ(run.exitCode, 1) << explain(run);
    // 128 + SIGTERM, not the 128 + SIGKILL every crash once read as.
    EXPECT_EQ(run.lastErrorLine(), "whisper-cli finished without writing a transcript: exit status 143");
}
