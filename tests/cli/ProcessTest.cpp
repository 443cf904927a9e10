// `corvane process` with the whisper-cli and claude doubles, read back through the application's
// own readers.
#include "ProcessFixtures.h"

#include "Pipeline/ProcessingStage.h"
#include "Store/CallModels.h"
#include "Store/CallSummary.h"
#include "Store/CallTranscript.h"
#include "Support/Locks/LockOwner.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>

using namespace corvane;
using namespace corvane::test;

namespace {

CallTranscript transcriptOf(const QString& id) {
    const auto transcript = CallTranscript::decode(readFile(callPath(id, "transcript.json")));
    EXPECT_TRUE(transcript) << transcript.error().toStdString();
    return transcript.value_or(CallTranscript{});
}

ToolRun process(const QString& id, const QStringList& flags,
                const QProcessEnvironment& env = processEnvironment()) {
    return runTool(QStringList{"process", id} + flags, env);
}

std::string explain(const ToolRun& run) {
    return (run.out + run.err).join('\n').toStdString();
}

// Runs the tool until `ready` holds, then sends it SIGTERM.
ToolRun terminatedWhen(const QStringList& args, const QProcessEnvironment& env,
                       const std::function<bool()>& ready) {
    return runTool(args, env, [&](QProcess& process) {
        ASSERT_TRUE(processEventsUntil(ready, 30000));
        ::kill(pid_t(process.processId()), SIGTERM);
    });
}

} // namespace

TEST(ToolProcess, WritesATranscriptInTimeOrderNotesAndOneArchiveTheApplicationReads) {
    installModel();
    writeConfig({{"ownerName", "Dana"}, {"language", "de"}, {"vocabulary", QJsonArray{"Corvane", "Qt"}}});
    const QString id = makeRecordedCall({.systemLag = 1.0});
    // Bo speaks from the call's third second on.
    writeFile(callPath(id, "huddle.jsonl"),
              "{\"at\":\"2026-03-04T09:15:02.000Z\",\"participants\":[\"Ann\",\"Bo\"],\"self\":\"Dana\"}\n"
              "{\"at\":\"2026-03-04T09:15:05.400Z\",\"speaker\":\"Bo\"}\n");
    QProcessEnvironment env = processEnvironment();
    env.insert("WHISPER_FAKE_SEGMENTS", R"({"mic": [[0, 1500, " Hello there"], [4000, 5000, "[BLANK_AUDIO]"]],
                                           "system": [[0, 1000, " Hi"], [2000, 3500, " Bo here"]]})");

    const ToolRun run = process(id, {"--resume"}, env);
    ASSERT_EQ(run.exitCode, 0) << explain(run);

    // The progress lines carry the stages the application shows, in order.
    QStringList stages;
    for (const QString& line : run.out)
        if (const auto label = ProcessingStage::label(line))
            stages << *label;
    EXPECT_EQ(stages, (QStringList{"Transcribing your side", "Transcribing the call",
                                   "Writing notes and action items", "Archiving audio"}));

    const CallTranscript transcript = transcriptOf(id);
    ASSERT_EQ(transcript.segments.size(), 3);
    // mic starts 0.5 s into the call, the call side 1.5 s in.
    EXPECT_EQ(transcript.segments[0], (CallTranscript::Segment{0.5, 2.0, "Dana", "mic", "Hello there"}));
    EXPECT_EQ(transcript.segments[1], (CallTranscript::Segment{1.5, 2.5, "Others", "system", "Hi"}));
    EXPECT_EQ(transcript.segments[2], (CallTranscript::Segment{3.5, 5.0, "Bo", "system", "Bo here"}));
    EXPECT_EQ(transcript.language, "de");
    EXPECT_EQ(transcript.backend, "whisper-cli");

    // "language" reaches the engine; the vocabulary only the summary service.
    const auto whisperRuns = journal(whisperJournal());
    ASSERT_EQ(whisperRuns.size(), 2);
    for (const QJsonObject& runOf : whisperRuns) {
        const QStringList args = runOf["args"].toVariant().toStringList();
        EXPECT_EQ(args.value(args.indexOf("-l") + 1), "de");
        EXPECT_FALSE(args.join(' ').contains("Corvane"));
    }
    const auto claudeRuns = journal(claudeJournal());
    ASSERT_EQ(claudeRuns.size(), 1);
    EXPECT_TRUE(claudeRuns[0]["prompt"].toString().contains("Corvane, Qt"));
    EXPECT_TRUE(claudeRuns[0]["prompt"].toString().contains("Bo: Bo here"));

    const auto summary = CallSummary::decode(readFile(callPath(id, "summary.json")));
    ASSERT_TRUE(summary) << summary.error().toStdString();
    EXPECT_EQ(summary->participants, (QStringList{"Dana", "Others", "Bo"}));
    EXPECT_EQ(summary->actionItems.value(0).due, "Friday");
    const auto markdown = readSummaryMarkdown(callPath(id, "summary.md"));
    ASSERT_TRUE(markdown);
    EXPECT_TRUE(markdown->startsWith("# " + summary->title));
    EXPECT_TRUE(markdown->contains("- [ ] Dana: Write the tests (Friday)"));

    const CallMeta meta = metaOf(id);
    EXPECT_EQ(meta.status, CallStatus::done);
    EXPECT_TRUE(meta.processingRun && !meta.processingRun->isEmpty());
    EXPECT_FALSE(meta.error);
    EXPECT_FALSE(meta.waitingFor);
    EXPECT_EQ(meta.audioFile, "audio.ogg");
    EXPECT_EQ(metaObject(id)["source"].toObject()["bundleId"].toString(), "com.tinyspeck.slackmacgap")
        << "the recorder's keys stay";
    EXPECT_FALSE(QFileInfo::exists(callPath(id, ".processing.lock")));

    // One two-channel file in place of the tracks, each at its place on the call's time line.
    SF_INFO info{};
    SNDFILE* archive = sf_open(QFile::encodeName(callPath(id, "audio.ogg")).constData(), SFM_READ, &info);
    ASSERT_TRUE(archive);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_OGG | SF_FORMAT_OPUS);
    EXPECT_EQ(info.frames, 16000 * 15 / 2);
    sf_close(archive);
    // Speech-sized: about 13 kbit/s a channel, far below the encoder's default.
    EXPECT_LT(QFileInfo(callPath(id, "audio.ogg")).size(), 7.5 * 40'000 / 8);
    EXPECT_FALSE(QFileInfo::exists(callPath(id, "mic.caf")));
    EXPECT_FALSE(QFileInfo::exists(callPath(id, "system.caf")));
}

TEST(ToolProcess, ProcessingAgainTranscribesFromTheArchiveWithANewRun) {
    installModel();
    const QString id = makeRecordedCall({.micSeconds = 4, .systemSeconds = 2, .systemLag = 2});
    ASSERT_EQ(process(id, {"--resume"}).exitCode, 0);
    const auto firstRun = metaOf(id).processingRun;
    ASSERT_FALSE(QFileInfo::exists(callPath(id, "mic.caf")));

    const ToolRun again = process(id, {});
    ASSERT_EQ(again.exitCode, 0) << explain(again);
    EXPECT_NE(metaOf(id).processingRun, firstRun);
    EXPECT_EQ(metaOf(id).status, CallStatus::done);
    // Both sides come from the archive's channels: the microphone from 0.5 s, the call from 2.5 s,
    // so each channel lasts until the call's end at 4.5 s.
    const auto runs = journal(whisperJournal());
    ASSERT_EQ(runs.size(), 4);
    EXPECT_EQ(runs[0]["seconds"].toDouble(), 4.0);
    EXPECT_EQ(runs[1]["seconds"].toDouble(), 2.0);
    EXPECT_EQ(runs[2]["seconds"].toDouble(), 4.5);
    EXPECT_EQ(runs[3]["seconds"].toDouble(), 4.5);
    QSet<QString> tracks;
    for (const auto& segment : transcriptOf(id).segments)
        tracks << segment.track;
    EXPECT_EQ(tracks, (QSet<QString>{"mic", "system"}));
}

TEST(ToolProcess, ResumeKeepsWhatIsWrittenAndSummarizeOnlyRewritesTheNotes) {
    installModel();
    const QString id = makeRecordedCall();
    ASSERT_EQ(process(id, {"--resume"}).exitCode, 0);
    ASSERT_EQ(process(id, {"--resume"}).exitCode, 0);
    EXPECT_EQ(journal(whisperJournal()).size(), 2);
    EXPECT_EQ(journal(claudeJournal()).size(), 1);

    const ToolRun notes = process(id, {"--only", "summarize"});
    ASSERT_EQ(notes.exitCode, 0) << explain(notes);
    EXPECT_EQ(journal(whisperJournal()).size(), 2);
    EXPECT_EQ(journal(claudeJournal()).size(), 2);
}

TEST(ToolProcess, WaitsForSetupWithTheSentenceTheApplicationRecognises) {
    struct Case {
        const char* name;
        std::function<void(QProcessEnvironment&)> arrange;
        const char* waitingFor;
        const char* errorStart;
        CallStatus status;
    };
    const QList<Case> cases{
        {"no engine", [](QProcessEnvironment& env) { env = processEnvironment(false); }, "whisper-cli",
         "whisper-cli was not found.", CallStatus::recorded},
        {"engine path not executable",
         [](QProcessEnvironment&) {
             writeConfig({{"binaries", QJsonObject{{"whisperCli", home() + "/nothing-here"}}}});
         },
         "whisper-cli",
         "whisper-cli was not found. The configured path is not executable: ", CallStatus::recorded},
        {"no model",
         [](QProcessEnvironment&) { QFile::remove(home() + "/models/ggml-large-v3-turbo-q5_0.bin"); },
         "model", "Model file ggml-large-v3-turbo-q5_0.bin is missing.", CallStatus::recorded},
        {"no claude",
         [](QProcessEnvironment&) {
             writeConfig({{"binaries", QJsonObject{{"claude", home() + "/no-claude"}}}});
         },
         "summary-account", "claude was not found.", CallStatus::summarizing},
        {"no API key",
         [](QProcessEnvironment&) {
             writeConfig({{"summary", QJsonObject{{"backend", "anthropic-api"}}}});
         },
         "summary-account", "No API key for the Anthropic API", CallStatus::summarizing},
        {"no summary model",
         [](QProcessEnvironment&) {
             writeConfig({{"summary", QJsonObject{{"backend", "openai-compatible"},
                                                  {"baseUrl", "http://localhost:11434/v1"}}}});
         },
         "summary-account", "No summary model is chosen.", CallStatus::summarizing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installModel();
        QFile::remove(home() + "/config.json");
        QProcessEnvironment env = processEnvironment();
        c.arrange(env);
        const QString id = makeRecordedCall({.id = QString("call-%1").arg(qHash(QString(c.name)))});

        const ToolRun run = process(id, {"--resume"}, env);
        EXPECT_EQ(run.exitCode, 78) << explain(run);
        EXPECT_TRUE(run.lastErrorLine().startsWith(c.errorStart)) << explain(run);
        const CallMeta meta = metaOf(id);
        EXPECT_EQ(meta.waitingFor, c.waitingFor);
        EXPECT_TRUE(meta.error.value_or("").startsWith(c.errorStart))
            << meta.error.value_or("").toStdString();
        EXPECT_EQ(meta.status, c.status);
        EXPECT_TRUE(QFileInfo::exists(callPath(id, "mic.caf"))) << "the audio stays";
        EXPECT_FALSE(QFileInfo::exists(callPath(id, ".processing.lock")));
    }
}

TEST(ToolProcess, FailsWithOneClearErrorWhenAnEngineOrClaudeMisbehaves) {
    struct Case {
        const char* name;
        std::function<void(QProcessEnvironment&)> arrange;
        const char* errorStart;
        int claudeRuns;
    };
    const QList<Case> cases{
        {"whisper fails", [](QProcessEnvironment& env) { env.insert("WHISPER_FAKE_EXIT", "3"); },
         "whisper-cli finished without writing a transcript: error: the fake was told to fail", 0},
        {"whisper writes garbage",
         [](QProcessEnvironment& env) { env.insert("WHISPER_FAKE_GARBAGE", "{\"tra"); },
         "whisper-cli wrote a transcript that could not be read", 0},
        {"claude reports an error",
         [](QProcessEnvironment& env) {
             env.insert("CLAUDE_FAKE_ERROR", "Invalid API key · Please run /login");
         },
         "claude reported an error: Invalid API key · Please run /login", 1},
        {"claude answers no notes twice",
         [](QProcessEnvironment& env) {
             env.insert("CLAUDE_FAKE_REPLIES", R"(["I cannot.", "{\"title\": 3}"])");
         },
         "The summary could not be read from Claude Code's answer", 2},
        {"claude never answers",
         [](QProcessEnvironment& env) {
             env.insert("CLAUDE_FAKE_HANG", "1");
             writeConfig({{"summary", QJsonObject{{"timeoutSeconds", 1}}}});
         },
         "claude did not answer within 1 seconds.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installModel();
        QFile::remove(claudeJournal());
        QFile::remove(home() + "/config.json");
        QProcessEnvironment env = processEnvironment();
        c.arrange(env);
        const QString id = makeRecordedCall({.id = QString("call-%1").arg(qHash(QString(c.name)))});

        const ToolRun run = process(id, {"--resume"}, env);
        EXPECT_EQ(run.exitCode, 1) << explain(run);
        EXPECT_TRUE(run.lastErrorLine().startsWith(c.errorStart)) << explain(run);
        const CallMeta meta = metaOf(id);
        EXPECT_EQ(meta.status, CallStatus::failed);
        EXPECT_TRUE(meta.error.value_or("").startsWith(c.errorStart))
            << meta.error.value_or("").toStdString();
        EXPECT_EQ(journal(claudeJournal()).size(), c.claudeRuns);
        EXPECT_TRUE(QFileInfo::exists(callPath(id, "mic.caf")));
    }
}

TEST(ToolProcess, AMalformedAnswerIsAskedForOnceMore) {
    installModel();
    const QString id = makeRecordedCall();
    QProcessEnvironment env = processEnvironment();
    env.insert(
        "CLAUDE_FAKE_REPLIES",
        R"(["Sure! Notes follow.", "{\"title\":\"T\",\"overview\":\"O\",\"participants\":[],\"notes\":[],\"decisions\":[],\"actionItems\":[],\"openQuestions\":[]}"])");
    const ToolRun run = process(id, {"--resume"}, env);
    ASSERT_EQ(run.exitCode, 0) << explain(run);
    const auto asked = journal(claudeJournal());
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1]["prompt"].toString().contains("could not be used"));
    EXPECT_EQ(CallSummary::decode(readFile(callPath(id, "summary.json")))->title, "T");
}

TEST(ToolProcess, LeavesACallThatAnotherLiveProcessHoldsAlone) {
    installModel();
    const QString id = makeRecordedCall();
    // The test process itself holds the lock.
    writeFile(callPath(id, ".processing.lock"), ProcessIdentity::current().encode());
    const QByteArray before = readFile(callPath(id, "meta.json"));

    const ToolRun run = process(id, {"--resume"});
    EXPECT_EQ(run.exitCode, 75) << explain(run);
    EXPECT_EQ(readFile(callPath(id, "meta.json")), before);
    EXPECT_EQ(readFile(callPath(id, ".processing.lock")), ProcessIdentity::current().encode());
    EXPECT_TRUE(journal(whisperJournal()).isEmpty());

    // A lock whose holder is gone is taken over.
    writeFile(callPath(id, ".processing.lock"), R"({"pid": 999999999})");
    EXPECT_EQ(process(id, {"--resume"}).exitCode, 0);
}

TEST(ToolProcess, RefusesBadRequestsWithoutTouchingAnything) {
    installModel();
    const QString id = makeRecordedCall();
    const QByteArray before = readFile(callPath(id, "meta.json"));
    struct Case {
        QStringList args;
        int status;
    };
    const QList<Case> cases{{{"process", "../calls/" + id}, 64},
                            {{"process", ".hidden"}, 64},
                            {{"process", id, "--only", "transcribe"}, 64},
                            {{"process"}, 64},
                            {{"process", "no-such-call"}, 1},
                            // No transcript yet to summarize.
                            {{"process", id, "--only", "summarize"}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = runTool(c.args, processEnvironment());
        EXPECT_EQ(run.exitCode, c.status) << explain(run);
        EXPECT_FALSE(run.lastErrorLine().isEmpty());
    }
    EXPECT_EQ(readFile(callPath(id, "meta.json")), before);

    writeFile(callPath("damaged", "meta.json"), R"({"id": "damaged", "status": "queued"})");
    const ToolRun damaged = process("damaged", {"--resume"});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.lastErrorLine().contains("meta.json cannot be read")) << explain(damaged);
}

TEST(ToolProcess, ResumingAfterASigtermWhileSummarizingDoesNotTranscribeAgain) {
    installModel();
    const QString id = makeRecordedCall();
    QProcessEnvironment hanging = processEnvironment();
    hanging.insert("CLAUDE_FAKE_HANG", "1");
    const ToolRun stopped = terminatedWhen({"process", id, "--resume"}, hanging,
                                           [] { return !journal(claudeJournal()).isEmpty(); });
    EXPECT_EQ(stopped.exitCode, 143) << explain(stopped);
    EXPECT_EQ(metaOf(id).status, CallStatus::summarizing);
    EXPECT_FALSE(QFileInfo::exists(callPath(id, ".processing.lock")));
    EXPECT_TRUE(QFileInfo::exists(callPath(id, "transcript.json")));
    EXPECT_TRUE(QFileInfo::exists(callPath(id, "mic.caf")));

    const ToolRun resumed = process(id, {"--resume"});
    ASSERT_EQ(resumed.exitCode, 0) << explain(resumed);
    EXPECT_EQ(journal(whisperJournal()).size(), 2) << "the tracks were not transcribed again";
    EXPECT_EQ(metaOf(id).status, CallStatus::done);
}

TEST(ToolProcess, ASignalStopsTheEngineAndLeavesTheCallResumable) {
    installModel();
    const QString id = makeRecordedCall();
    QProcessEnvironment hanging = processEnvironment();
    hanging.insert("WHISPER_FAKE_HANG", "1");
    const auto whisperRunning = [] { return QProcess::execute("pgrep", {"-f", whisperJournal()}) == 0; };
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const ToolRun stopped = runTool({"process", id, "--resume"}, hanging, [&](QProcess& process) {
            ASSERT_TRUE(processEventsUntil([] { return !journal(whisperJournal()).isEmpty(); }, 30000));
            ::kill(pid_t(process.processId()), signal);
        });
        EXPECT_EQ(stopped.exitCode, 128 + signal) << explain(stopped);
        EXPECT_EQ(metaOf(id).status, CallStatus::transcribing);
        EXPECT_FALSE(QFileInfo::exists(callPath(id, ".processing.lock")));
        EXPECT_TRUE(processEventsUntil([&] { return !whisperRunning(); }, 5000))
            << "the engine's group was stopped";
        QFile::remove(whisperJournal());
    }
}

TEST(ToolProcess, ProcessesACallTheRecordingChainMade) {
    installModel();
    const QString id = simRecorded(1.5);
    ASSERT_FALSE(id.isEmpty());
    const ToolRun run = process(id, {"--resume"});
    ASSERT_EQ(run.exitCode, 0) << explain(run);
    EXPECT_EQ(metaOf(id).status, CallStatus::done);
    const CallTranscript transcript = transcriptOf(id);
    QSet<QString> tracks;
    for (const auto& segment : transcript.segments)
        tracks << segment.track;
    EXPECT_EQ(tracks, (QSet<QString>{"mic", "system"}));
}

TEST(ToolProcess, TranscribesWithParakeetThroughItsCommandForAGgufModel) {
    const QString parakeet = "parakeet-tdt-0.6b-v3.q8_0.gguf";
    writeFile(home() + "/models/" + parakeet, "GGUF....");
    writeConfig(
        {{"language", "fr"}, {"transcription", QJsonObject{{"local", QJsonObject{{"model", parakeet}}}}}});
    const QString id = makeRecordedCall({.micSeconds = 4, .systemSeconds = 4});
    QProcessEnvironment env = processEnvironment();
    env.insert("NEMO_FAKE_JOURNAL", home() + "/nemo-journal.jsonl");

    const ToolRun run = process(id, {"--resume"}, env);
    ASSERT_EQ(run.exitCode, 0) << explain(run);
    const auto runs = journal(home() + "/nemo-journal.jsonl");
    ASSERT_EQ(runs.size(), 2);
    const QStringList args = runs[0]["args"].toVariant().toStringList();
    EXPECT_EQ(args.value(args.indexOf("--model") + 1), home() + "/models/" + parakeet);
    EXPECT_EQ(args.value(args.indexOf("--language") + 1), "fr");
    const CallTranscript transcript = transcriptOf(id);
    EXPECT_EQ(transcript.backend, "nemo-speech");
    EXPECT_EQ(transcript.segments.value(0).text, "mic parakeet 0");
    EXPECT_TRUE(journal(whisperJournal()).isEmpty());
}

TEST(ToolProcess, ResumingAfterASignalOnTheSecondTrackKeepsTheFirst) {
    installModel();
    const QString id = makeRecordedCall();
    QProcessEnvironment hanging = processEnvironment();
    hanging.insert("WHISPER_FAKE_HANG", "system");
    const ToolRun stopped = terminatedWhen({"process", id, "--resume"}, hanging,
                                           [] { return journal(whisperJournal()).size() == 2; });
    ASSERT_EQ(stopped.exitCode, 143) << explain(stopped);

    const ToolRun resumed = process(id, {"--resume"});
    ASSERT_EQ(resumed.exitCode, 0) << explain(resumed);
    const auto runs = journal(whisperJournal());
    ASSERT_EQ(runs.size(), 3) << "only the call side was transcribed again";
    EXPECT_TRUE(runs[2]["args"].toVariant().toStringList().join(' ').contains("system.wav"));
    QSet<QString> tracks;
    for (const auto& segment : transcriptOf(id).segments)
        tracks << segment.track;
    EXPECT_EQ(tracks, (QSet<QString>{"mic", "system"}));
    EXPECT_FALSE(QFileInfo::exists(callPath(id, ".heard-mic.json")));

    // Processing everything again does not reuse anything.
    ASSERT_EQ(process(id, {}).exitCode, 0);
    EXPECT_EQ(journal(whisperJournal()).size(), 5);
}

TEST(ToolProcess, NamesTheCallSideFromTheHuddleOnlyWhenItTellsWho) {
    struct Case {
        const char* journal;
        const char* speaker;
    };
    const QList<Case> cases{
        // One other participant and nobody marked speaking: it can only be them.
        {R"({"at":"2026-03-04T09:15:02.000Z","participants":["Ann"],"self":"Me"})", "Ann"},
        {R"({"at":"2026-03-04T09:15:02.000Z","participants":["Ann","Bo"],"self":null})", "Others"},
        {"not json at all", "Others"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.journal);
        installModel();
        const QString id = makeRecordedCall({.id = QString("call-%1").arg(qHash(QString(c.journal)))});
        writeFile(callPath(id, "huddle.jsonl"), QByteArray(c.journal) + "\n");
        ASSERT_EQ(process(id, {"--resume"}).exitCode, 0);
        for (const auto& segment : transcriptOf(id).segments) {
            if (segment.track == "system") {
                EXPECT_EQ(segment.speaker, c.speaker);
            }
        }
    }
}

TEST(ToolProcess, WritesTheNotesThroughCodexWithThePromptOnStandardInput) {
    installModel();
    writeConfig({{"summary", QJsonObject{{"backend", "codex-cli"}, {"model", "gpt-test"}}}});
    QProcessEnvironment env = processEnvironment();
    env.insert("CODEX_FAKE_JOURNAL", home() + "/codex-journal.jsonl");
    const QString id = makeRecordedCall();
    const ToolRun run = process(id, {"--resume"}, env);
    ASSERT_EQ(run.exitCode, 0) << explain(run);
    const auto runs = journal(home() + "/codex-journal.jsonl");
    ASSERT_EQ(runs.size(), 1);
    const QStringList args = runs[0]["args"].toVariant().toStringList();
    EXPECT_EQ(args.first(), "exec");
    EXPECT_EQ(args.last(), "-");
    EXPECT_EQ(args.value(args.indexOf("--model") + 1), "gpt-test");
    EXPECT_TRUE(runs[0]["prompt"].toString().contains("Transcript:"));
    EXPECT_EQ(CallSummary::decode(readFile(callPath(id, "summary.json")))->openQuestions,
              QStringList{"Which model?"});

    env.insert("CODEX_FAKE_EXIT", "1");
    const QString other = makeRecordedCall({.id = "codex-fails"});
    const ToolRun failed = process(other, {"--resume"}, env);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.lastErrorLine(),
              "codex reported an error: ERROR: You are not logged in. Run codex login.");
}

TEST(ToolProcess, ConvertsWhatLibsndfileCannotReadWithFfmpegOrWaitsForIt) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "needs ffmpeg";
    installModel();
    const QString id = makeRecordedCall();
    // The call side as an AAC file in an MP4 container, which libsndfile does not read.
    ASSERT_EQ(QProcess::execute(ffmpeg, {"-nostdin", "-v", "error", "-i", callPath(id, "system.caf"), "-c:a",
                                         "aac", callPath(id, "system.m4a")}),
              0);
    QFile::remove(callPath(id, "system.caf"));
    QJsonObject meta = metaObject(id);
    QJsonObject tracks = meta["tracks"].toObject();
    QJsonObject system = tracks["system"].toObject();
    system["file"] = "system.m4a";
    tracks["system"] = system;
    meta["tracks"] = tracks;
    writeFile(callPath(id, "meta.json"), QJsonDocument(meta).toJson());

    // Without ffmpeg the call waits for it.
    QProcessEnvironment noFfmpeg = processEnvironment();
    noFfmpeg.insert("PATH", doublesPath());
    const ToolRun waiting = process(id, {"--resume"}, noFfmpeg);
    EXPECT_EQ(waiting.exitCode, 78) << explain(waiting);
    EXPECT_EQ(metaOf(id).waitingFor, "ffmpeg");
    EXPECT_TRUE(waiting.lastErrorLine().startsWith("ffmpeg was not found."));

    const ToolRun run = process(id, {"--resume"});
    ASSERT_EQ(run.exitCode, 0) << explain(run);
    const auto runs = journal(whisperJournal());
    ASSERT_EQ(runs.size(), 2);
    EXPECT_NEAR(runs[1]["seconds"].toDouble(), 6.0, 0.1);
    EXPECT_FALSE(metaOf(id).waitingFor);
}

TEST(ToolProcess, AudioThatIsMissingEmptyOrSilentEndsTheWayTheApplicationExplains) {
    struct Case {
        const char* name;
        std::function<void(const QString& id, QProcessEnvironment&)> arrange;
        int status;
        CallStatus callStatus;
        const char* error;
    };
    const QList<Case> cases{
        {"missing",
         [](const QString& id, QProcessEnvironment&) {
             QFile::remove(callPath(id, "mic.caf"));
             QFile::remove(callPath(id, "system.caf"));
         },
         1, CallStatus::failed, "No usable audio is available: the recording files are missing."},
        {"empty",
         [](const QString& id, QProcessEnvironment&) {
             writeTrack(callPath(id, "mic.caf"), 0);
             writeTrack(callPath(id, "system.caf"), 0);
         },
         1, CallStatus::failed, "No usable audio is available: the recording files are empty."},
        {"unreadable",
         [](const QString& id, QProcessEnvironment& env) {
             writeFile(callPath(id, "mic.caf"), "caff but not really");
             env.insert("PATH", doublesPath()); // nor can ffmpeg help
         },
         78, CallStatus::recorded, "ffmpeg was not found."},
        {"silent",
         [](const QString&, QProcessEnvironment& env) {
             env.insert("WHISPER_FAKE_SEGMENTS", R"({"mic": [[0, 900, "[BLANK_AUDIO]"]], "system": []})");
         },
         0, CallStatus::done, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installModel();
        QFile::remove(claudeJournal());
        const QString id = makeRecordedCall({.id = QString("call-%1").arg(c.name)});
        QProcessEnvironment env = processEnvironment();
        c.arrange(id, env);
        const ToolRun run = process(id, {"--resume"}, env);
        EXPECT_EQ(run.exitCode, c.status) << explain(run);
        const CallMeta meta = metaOf(id);
        EXPECT_EQ(meta.status, c.callStatus);
        if (c.error) {
            EXPECT_TRUE(meta.error.value_or("").startsWith(c.error)) << meta.error.value_or("").toStdString();
        } else {
            EXPECT_FALSE(meta.error);
        }
    }
    // Nothing was said: an empty transcript and no notes, and the summary service is not asked.
    EXPECT_TRUE(transcriptOf("call-silent").segments.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(callPath("call-silent", "summary.json")));
    EXPECT_TRUE(journal(claudeJournal()).isEmpty());
}

TEST(ToolProcess, ASettingOfTheWrongTypeIsRefusedBeforeAnythingChanges) {
    installModel();
    const QString id = makeRecordedCall();
    const QByteArray before = readFile(callPath(id, "meta.json"));
    const QList<QPair<QJsonObject, QString>> cases{
        {{{"summary", QJsonObject{{"timeoutSeconds", "soon"}}}},
         "The setting summary.timeoutSeconds must be a number"},
        {{{"transcription", QJsonObject{{"server", QJsonObject{{"timeoutSeconds", -1}}}}}},
         "The setting transcription.server.timeoutSeconds must be a number of seconds above 0"},
        {{{"transcription", QJsonObject{{"local", QJsonObject{{"model", "../../etc/passwd"}}}}}},
         "The setting transcription.local.model must be the name of a file"},
    };
    for (const auto& [config, says] : cases) {
        SCOPED_TRACE(says.toStdString());
        writeConfig(config);
        const ToolRun run = process(id, {"--resume"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.lastErrorLine().startsWith(says)) << explain(run);
        EXPECT_EQ(readFile(callPath(id, "meta.json")), before);
    }
}
