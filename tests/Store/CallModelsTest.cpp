#include "Store/CallModels.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

using namespace corvane;

TEST(CallStatus, RawValuesAreExactAndOnlyDoneAndFailedAreSettled) {
    struct Case {
        CallStatus status;
        const char* raw;
        const char* label;
        bool settled;
    };
    for (const Case c :
         {Case{CallStatus::recording, "recording", "Recording", false},
          Case{CallStatus::recorded, "recorded", "Queued", false},
          Case{CallStatus::transcribing, "transcribing", "Transcribing", false},
          Case{CallStatus::summarizing, "summarizing", "Writing notes", false},
          Case{CallStatus::done, "done", "Done", true}, Case{CallStatus::failed, "failed", "Failed", true}}) {
        EXPECT_EQ(rawValue(c.status), c.raw);
        EXPECT_EQ(fromRaw<CallStatus>(c.raw), c.status);
        EXPECT_EQ(label(c.status), c.label);
        EXPECT_EQ(isSettled(c.status), c.settled) << c.raw;
    }
    for (const char* text : {"queued", "Done", "DONE", " done", "done ", ""})
        EXPECT_FALSE(fromRaw<CallStatus>(text)) << text;
}

namespace {
RecordedCallMeta finishedRecording() {
    RecordedCallMeta meta;
    meta.id = "2026-03-04-0915-slack";
    meta.source = {"Slack", "com.tinyspeck.slackmacgap"};
    meta.startedAt = "2026-03-04T09:15:02.345Z";
    meta.endedAt = "2026-03-04T10:17:07.845Z";
    meta.durationSeconds = 3725.5;
    meta.tracks.mic = RecordedCallMeta::Track{"mic.caf", "2026-03-04T09:15:02.400Z", "USB/Headset «Jabra»"};
    meta.tracks.system = RecordedCallMeta::Track{"system.caf", "2026-03-04T09:15:02.345Z", std::nullopt};
    meta.status = CallStatus::recorded;
    meta.endedBy = "call";
    return meta;
}
} // namespace

TEST(RecordedCallMeta, EncodesPrettyInDeclarationOrderWithSlashesAsTheyAre) {
    const QByteArray expected = R"({
    "id": "2026-03-04-0915-slack",
    "source": {
        "name": "Slack",
        "bundleId": "com.tinyspeck.slackmacgap"
    },
    "startedAt": "2026-03-04T09:15:02.345Z",
    "endedAt": "2026-03-04T10:17:07.845Z",
    "durationSeconds": 3725.5,
    "tracks": {
        "mic": {
            "file": "mic.caf",
            "startedAt": "2026-03-04T09:15:02.400Z",
            "device": "USB/Headset «Jabra»"
        },
        "system": {
            "file": "system.caf",
            "startedAt": "2026-03-04T09:15:02.345Z"
        }
    },
    "status": "recorded",
    "endedBy": "call"
}
)";
    EXPECT_EQ(QString::fromUtf8(finishedRecording().encode()), QString::fromUtf8(expected));
}

TEST(RecordedCallMeta, AtStartWritesNoNullNoTitleAndAnEmptyTracksObject) {
    RecordedCallMeta meta;
    meta.id = "call \"one\"";
    meta.source.name = "Zoom";
    meta.startedAt = "2026-03-04T09:15:02.345Z";
    meta.durationSeconds = NAN; // Qt would spell it null
    const QByteArray bytes = meta.encode();
    EXPECT_FALSE(bytes.contains("null")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("title")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("bundleId")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\"tracks\": {}")) << bytes.constData();

    const auto decoded = CallMeta::decode(bytes);
    ASSERT_TRUE(decoded) << decoded.error().toStdString();
    EXPECT_EQ(decoded->id, "call \"one\"");
    EXPECT_EQ(decoded->status, CallStatus::recording);
    EXPECT_FALSE(decoded->durationSeconds);
    EXPECT_FALSE(decoded->endedBy);
}

TEST(CallMeta, ReadsTheRecordersFileBack) {
    const auto decoded = CallMeta::decode(finishedRecording().encode());
    ASSERT_TRUE(decoded) << decoded.error().toStdString();
    CallMeta expected;
    expected.id = "2026-03-04-0915-slack";
    expected.source.name = "Slack";
    expected.startedAt = "2026-03-04T09:15:02.345Z";
    expected.durationSeconds = 3725.5;
    expected.status = CallStatus::recorded;
    expected.endedBy = "call";
    EXPECT_EQ(*decoded, expected);
}

TEST(CallMeta, ReadsEveryKeyOfTheToolsFile) {
    const auto decoded = CallMeta::decode(R"({"id": "c1", "source": {"name": "Teams", "extra": 1},
        "title": "", "startedAt": "2026-03-04T09:15:02Z", "durationSeconds": 95, "status": "failed",
        "endedBy": "interruption", "timingIsEstimated": true, "waitingFor": "summary-account",
        "processingRun": "run-7", "error": "engine crashed", "audioFile": "mixed.m4a", "tracks": {},
        "endedAt": "2026-03-04T09:16:37Z", "future": [1, 2]})");
    ASSERT_TRUE(decoded) << decoded.error().toStdString();
    EXPECT_EQ(decoded->source.name, "Teams");
    EXPECT_EQ(decoded->title, QString("")); // an empty title is still a title
    EXPECT_EQ(decoded->durationSeconds, 95.0);
    EXPECT_EQ(decoded->status, CallStatus::failed);
    EXPECT_EQ(decoded->endedBy, "interruption");
    EXPECT_EQ(decoded->timingIsEstimated, true);
    EXPECT_EQ(decoded->waitingFor, "summary-account");
    EXPECT_EQ(decoded->processingRun, "run-7");
    EXPECT_EQ(decoded->error, "engine crashed");
    EXPECT_EQ(decoded->audioFile, "mixed.m4a");
}

TEST(CallMeta, DecodingTable) {
    // Each case changes one key of a valid file: null removes nothing, undefined removes the key.
    const QJsonObject valid{{"id", "c1"},
                            {"source", QJsonObject{{"name", "Slack"}}},
                            {"startedAt", "2026-03-04T09:15:02.345Z"},
                            {"status", "done"}};
    struct Case {
        const char* key;
        QJsonValue value;
        const char* errorMentions; // nullptr: decodes
    };
    const QJsonValue removed(QJsonValue::Undefined);
    const std::vector<Case> cases{
        {"status", "done", nullptr},
        {"status", "queued", "status"},
        {"status", "Done", "status"},
        {"status", 3, "status"},
        {"status", removed, "status"},
        {"id", removed, "id"},
        {"id", QJsonValue::Null, "id"},
        {"id", 7, "id"},
        {"startedAt", removed, "startedAt"},
        {"source", removed, "source"},
        {"source", "Slack", "source"},
        {"source", QJsonObject{{"bundleId", "x"}}, "source.name"},
        {"source", QJsonObject{{"name", QJsonValue::Null}}, "source.name"},
        {"source", QJsonObject{{"name", 1}}, "source.name"},
        {"timingIsEstimated", "x", "timingIsEstimated"},
        {"timingIsEstimated", QJsonValue::Null, nullptr},
        {"durationSeconds", "95", "durationSeconds"},
        {"durationSeconds", QJsonValue::Null, nullptr},
        {"title", 1, "title"},
        {"title", QJsonValue::Null, nullptr},
        {"waitingFor", false, "waitingFor"},
        {"processingRun", QJsonArray{}, "processingRun"},
        {"error", QJsonObject{}, "error"},
        {"audioFile", 2, "audioFile"},
        {"endedBy", 2, "endedBy"},
        {"tracks", "not an object, and nobody asks", nullptr},
    };
    for (const Case& c : cases) {
        QJsonObject object = valid;
        if (c.value.isUndefined())
            object.remove(c.key);
        else
            object.insert(c.key, c.value);
        const QByteArray bytes = QJsonDocument(object).toJson();
        const auto decoded = CallMeta::decode(bytes);
        if (!c.errorMentions) {
            EXPECT_TRUE(decoded) << bytes.constData() << decoded.error().toStdString();
            if (decoded && c.value.isNull()) {
                // A null optional key reads as absent.
                CallMeta plain = *CallMeta::decode(QJsonDocument(valid).toJson());
                EXPECT_EQ(*decoded, plain) << c.key;
            }
        } else {
            ASSERT_FALSE(decoded) << bytes.constData();
            EXPECT_TRUE(decoded.error().contains(c.errorMentions)) << decoded.error().toStdString();
        }
    }
}

TEST(CallMeta, RefusesWhatIsNotAJsonObject) {
    for (const char* text : {"", "[]", "\"done\"", "{\"id\": \"c1\"", "null", "\xff\xfe"})
        EXPECT_FALSE(CallMeta::decode(text)) << text;
}

TEST(Interruption, ReadsOnlyItsTwoReasons) {
    EXPECT_EQ(fromEndedBy(QString("sleep")), Interruption::sleep);
    EXPECT_EQ(fromEndedBy(QString("interruption")), Interruption::interruption);
    for (const auto& other :
         {std::optional<QString>("stop"), std::optional<QString>("call"), std::optional<QString>("limit"),
          std::optional<QString>("Sleep"), std::optional<QString>(), std::optional<QString>("")})
        EXPECT_FALSE(fromEndedBy(other)) << other.value_or("(absent)").toStdString();
}

TEST(Interruption, DisclosureTexts) {
    EXPECT_EQ(disclosure(Interruption::sleep, 125),
              "The computer went to sleep, so this recording stops there.");
    EXPECT_EQ(
        disclosure(Interruption::interruption, 3720),
        "Corvane stopped unexpectedly about 1 hour, 2 minutes into this recording. The notes cover what "
        "was saved.");
    EXPECT_EQ(
        disclosure(Interruption::interruption, NAN),
        "Corvane stopped unexpectedly about 0 seconds into this recording. The notes cover what was saved.");
    EXPECT_EQ(disclosure(Interruption::interruption, std::nullopt),
              "Corvane stopped unexpectedly during this recording. The notes cover what was saved.");
}

TEST(Prerequisite, AnythingButModelAndSummaryAccountIsTheEngine) {
    EXPECT_EQ(fromWaitingFor(QString("model")), Prerequisite::model);
    EXPECT_EQ(fromWaitingFor(QString("summary-account")), Prerequisite::summaryAccount);
    for (const auto& other :
         {std::optional<QString>("engine"), std::optional<QString>("whisper-cli"), std::optional<QString>(""),
          std::optional<QString>("Model"), std::optional<QString>()})
        EXPECT_EQ(fromWaitingFor(other), Prerequisite::engine) << other.value_or("(absent)").toStdString();
}
