#include "Support/Setup/Failure.h"
#include "Support/Setup/Prerequisites.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
using Kind = Failure::Kind;
using Severity = Failure::Severity;
using ActionKind = Failure::Action::Kind;

std::optional<ActionKind> kindOf(const std::optional<Failure::Action>& action) {
    return action ? std::optional(action->kind) : std::nullopt;
}

struct Row {
    const char* error;
    Kind kind;
    Severity severity;
    std::optional<ActionKind> primary;
    std::optional<ActionKind> secondary;
    const char* title;
    const char* explanation; // null: not checked
};
} // namespace

TEST(Failure, FromClassifiesTheFirstLineByTheFirstMatchingRule) {
    const Row rows[] = {
        // rule 1, by tool
        {"whisper-cli was not found. Install it.", Kind::engineMissing, Severity::waiting,
         ActionKind::copyInstallCommand, ActionKind::openSetup, "Transcription is not set up",
         "whisper-cli is not installed on this computer. Corvane needs it to write transcripts."},
        {"ffprobe was not found.", Kind::engineMissing, Severity::waiting, ActionKind::copyInstallCommand,
         ActionKind::openSetup, "Transcription is not set up", nullptr},
        {"nemo-speech was not found.", Kind::modelMissing, Severity::waiting, ActionKind::downloadModel,
         ActionKind::showLog, "Waiting for the transcription model",
         "Download the model to write this transcript."},
        {"whisper-cli was not found. The configured path is not executable: /opt/w/whisper-cli ",
         Kind::engineOverrideInvalid, Severity::waiting, ActionKind::openConfig, ActionKind::openSetup,
         "Transcription is not set up",
         "The whisper-cli path set in config.json is not executable: /opt/w/whisper-cli"},
        {"nemo-speech was not found. The configured path is not executable: /x", Kind::engineOverrideInvalid,
         Severity::waiting, ActionKind::openConfig, ActionKind::openSetup, "Transcription is not set up",
         "The nemo-speech path set in config.json is not executable: /x"},
        // only the first line counts
        {"  \n\nwhisper-cli was not found.\nThe configured path is not executable: /opt/w",
         Kind::engineMissing, Severity::waiting, ActionKind::copyInstallCommand, ActionKind::openSetup,
         "Transcription is not set up", nullptr},
        // rule 2
        {"Model file /m/ggml.bin is missing.", Kind::modelMissing, Severity::waiting,
         ActionKind::downloadModel, ActionKind::showLog, "Waiting for the transcription model", nullptr},
        // rule 3
        {"claude was not found. Install it", Kind::claudeMissing, Severity::failed,
         ActionKind::installClaudeCode, ActionKind::skipSummaries, "Claude Code is not installed",
         "Install Claude Code or choose another summary option. The transcript is available."},
        // rule 4
        {"claude reported an error: rate limited", Kind::claudeError, Severity::failed, ActionKind::tryAgain,
         ActionKind::showLog, "Notes couldn't be written", "claude reported an error: rate limited."},
        // rule 5 and the audio conditions
        {"No usable audio is available: the recording files are empty", Kind::noUsableAudio, Severity::failed,
         ActionKind::revealInFinder, ActionKind::showLog, "No usable audio is available",
         "The recording files are empty."},
        {"No readable audio was found. Tracks are missing", Kind::noUsableAudio, Severity::failed,
         ActionKind::revealInFinder, ActionKind::showLog, "No usable audio is available",
         "The recording files are missing."},
        {"Call X has no audio left to transcribe.", Kind::noUsableAudio, Severity::failed,
         ActionKind::revealInFinder, ActionKind::showLog, "No usable audio is available",
         "No audio was left to transcribe."},
        {"No usable audio is available: files are unreadable", Kind::noUsableAudio, Severity::failed,
         ActionKind::revealInFinder, ActionKind::showLog, "No usable audio is available",
         "The recording files could not be read."},
        // rule 6
        {"Corvane cannot read x.ogg", Kind::unreadableImport, Severity::failed, ActionKind::importAudio,
         std::nullopt, "Corvane cannot read this file", "Convert it to M4A or WAV and import it again."},
        // rule 7
        {"whisper-cli finished without writing a transcript", Kind::engineOutput, Severity::failed,
         ActionKind::tryAgain, ActionKind::showLog, "Notes couldn't be written",
         "whisper-cli finished without writing a transcript."},
        {"nemo-speech wrote a transcript that could not be read!", Kind::engineOutput, Severity::failed,
         ActionKind::tryAgain, ActionKind::showLog, "Notes couldn't be written",
         "Nemo-speech wrote a transcript that could not be read!"},
        // rule 8, any letter case
        {"The MICROPHONE needs Permission", Kind::microphoneDenied, Severity::failed,
         ActionKind::openMicrophoneSettings, std::nullopt, "Corvane can't use the microphone",
         "Microphone access is off for Corvane in Settings."},
        // rule 9
        {"ffmpeg exited with status 1", Kind::processing, Severity::failed, ActionKind::tryAgain,
         ActionKind::showLog, "Notes couldn't be written", "ffmpeg exited with status 1."},
        {" \n\t ", Kind::processing, Severity::failed, ActionKind::tryAgain, ActionKind::showLog,
         "Notes couldn't be written",
         "Processing was interrupted. Check the saved files before trying again."},
        // a prefix that is not a known tool
        {"whisper was not found.", Kind::processing, Severity::failed, ActionKind::tryAgain,
         ActionKind::showLog, "Notes couldn't be written", "Whisper was not found."},
    };
    for (const auto& row : rows) {
        const Failure failure = Failure::from(QString::fromUtf8(row.error), false);
        SCOPED_TRACE(row.error);
        EXPECT_EQ(failure.kind, row.kind);
        EXPECT_EQ(failure.severity, row.severity);
        EXPECT_EQ(kindOf(failure.primary), row.primary);
        EXPECT_EQ(kindOf(failure.secondary), row.secondary);
        EXPECT_EQ(failure.title, row.title);
        if (row.explanation) {
            EXPECT_EQ(failure.explanation, row.explanation);
        }
        EXPECT_FALSE(failure.progress);
    }
}

TEST(Failure, FromSpecialCases) {
    // No error at all.
    EXPECT_EQ(Failure::from(std::nullopt, false).explanation,
              "Processing was interrupted. Check the saved files before trying again.");
    // The install command travels with the action.
    const auto missing = Failure::from(QStringLiteral("whisper-cli was not found."), false);
    EXPECT_EQ(missing.primary,
              Failure::Action::copyInstallCommand(Prerequisites::installCommands()["whisper-cli"]));
    // The Claude login flag only changes rule 4.
    EXPECT_EQ(Failure::from(QStringLiteral("claude reported an error: not logged in"), true),
              Failure::claudeNotLoggedIn());
    EXPECT_EQ(Failure::from(QStringLiteral("claude was not found."), true).kind, Kind::claudeMissing);
    // A line break of another kind still ends the first line.
    EXPECT_EQ(
        Failure::from(QStringLiteral("claude was not found.\u2028whisper-cli was not found."), false).kind,
        Kind::claudeMissing);
    EXPECT_EQ(Failure::from(QStringLiteral("whisper-cli was not found.\u0085The configured path is not "
                                           "executable: /x"),
                            false)
                  .kind,
              Kind::engineMissing);
    // A path is empty when nothing follows.
    EXPECT_EQ(
        Failure::from(QStringLiteral("ffmpeg was not found. The configured path is not executable:"), false)
            .explanation,
        "The ffmpeg path set in config.json is not executable: ");
}

TEST(Failure, EqualityComparesTheInstallCommand) {
    Failure a = Failure::from(QStringLiteral("ffmpeg was not found."), false);
    Failure b = a;
    EXPECT_EQ(a, Failure::from(QStringLiteral("ffmpeg was not found."), false));
    b.primary = Failure::Action::copyInstallCommand(QStringLiteral("sudo apt install something-else"));
    EXPECT_NE(a, b);
    EXPECT_NE(Failure::Action::copyInstallCommand("a"), Failure::Action::copyInstallCommand("b"));
    EXPECT_EQ(Failure::Action::of(ActionKind::showLog), Failure::Action::of(ActionKind::showLog));
}

TEST(Failure, WaitingBuildsTheSetupFailures) {
    const Failure::ModelDownload running{0.25, false};
    const Failure::ModelDownload paused{0.5, true};
    struct Case {
        Prerequisite prerequisite;
        bool loginMissing;
        std::optional<Failure::ModelDownload> download;
        std::optional<QString> engine;
        Kind kind;
        std::optional<ActionKind> primary;
        std::optional<ActionKind> secondary;
        std::optional<double> progress;
        const char* explanation;
    };
    const Case cases[] = {
        {Prerequisite::model, false, std::nullopt, std::nullopt, Kind::modelMissing,
         ActionKind::downloadModel, ActionKind::showLog, std::nullopt,
         "Download the model to write this transcript."},
        {Prerequisite::model, false, running, std::nullopt, Kind::modelMissing, ActionKind::pauseDownload,
         ActionKind::showLog, 0.25, "Downloading the transcription model…"},
        {Prerequisite::engine, false, paused, QStringLiteral("nemo-speech"), Kind::modelMissing,
         ActionKind::resumeDownload, ActionKind::showLog, 0.5, "The model download is paused."},
        {Prerequisite::summaryAccount, true, std::nullopt, std::nullopt, Kind::claudeLogin,
         ActionKind::logInToClaude, ActionKind::useAPIKey, std::nullopt,
         "Log in and Corvane will finish the notes. The transcript is available."},
        {Prerequisite::summaryAccount, false, std::nullopt, std::nullopt, Kind::claudeMissing,
         ActionKind::useAPIKey, ActionKind::skipSummaries, std::nullopt,
         "Choose how summaries are written and Corvane will finish the notes. The transcript is available."},
        {Prerequisite::engine, false, std::nullopt, QStringLiteral("ffmpeg"), Kind::engineMissing,
         ActionKind::copyInstallCommand, ActionKind::openSetup, std::nullopt,
         "ffmpeg is not installed on this computer. Corvane needs it to write transcripts."},
        {Prerequisite::engine, false, std::nullopt, QStringLiteral("sox"), Kind::engineMissing,
         ActionKind::openSetup, ActionKind::showLog, std::nullopt,
         "Complete setup to install the audio tools this call needs."},
        {Prerequisite::engine, false, std::nullopt, std::nullopt, Kind::engineMissing, ActionKind::openSetup,
         ActionKind::showLog, std::nullopt, "Complete setup to install the audio tools this call needs."},
    };
    for (const auto& c : cases) {
        const auto failure = Failure::waiting(c.prerequisite, c.loginMissing, c.download, c.engine);
        SCOPED_TRACE(c.explanation);
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(failure.severity, Severity::waiting);
        EXPECT_EQ(kindOf(failure.primary), c.primary);
        EXPECT_EQ(kindOf(failure.secondary), c.secondary);
        EXPECT_EQ(failure.progress, c.progress);
        EXPECT_EQ(failure.explanation, c.explanation);
    }
}

TEST(Failure, NoSpeechOffersPlayingOnlyWithAudio) {
    EXPECT_EQ(kindOf(Failure::noSpeech(true).primary), ActionKind::playAudio);
    EXPECT_EQ(Failure::noSpeech(false).primary, std::nullopt);
    EXPECT_EQ(kindOf(Failure::noSpeech(false).secondary), ActionKind::moveToTrash);
}

TEST(Failure, ActionTitlesAndRawValuesCoverEveryCase) {
    for (int i = 0; i <= int(ActionKind::tryAgain); ++i) {
        const auto kind = ActionKind(i);
        EXPECT_FALSE(Failure::Action::of(kind).title().isEmpty()) << i;
        EXPECT_EQ(fromRaw<ActionKind>(rawValue(kind)), kind);
    }
    EXPECT_EQ(Failure::Action::of(ActionKind::revealInFinder).title(), "Show in File Manager");
    EXPECT_EQ(Failure::Action::of(ActionKind::useAPIKey).title(), "Choose Summary Service…");
    for (int i = 0; i <= int(Kind::cancelled); ++i)
        EXPECT_EQ(fromRaw<Kind>(rawValue(Kind(i))), Kind(i));
    EXPECT_EQ(fromRaw<Kind>(QStringLiteral("Processing")), std::nullopt);
}

TEST(SentenceCased, CapitalizesAndEndsTheSentence) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case c :
         {Case{"  whisper failed \n", "Whisper failed."}, Case{"done!", "Done!"}, Case{"why?", "Why?"},
          Case{"waiting…", "Waiting…"}, Case{"Already.", "Already."}, Case{"\t \n", ""},
          Case{"ßtraße", "SStraße."}, Case{"élan", "Élan."}, Case{"1 thing", "1 thing."},
          // A program's name is written as it is run.
          Case{"ffmpeg: no such file", "ffmpeg: no such file."},
          Case{"whisper-cli exited with 1", "whisper-cli exited with 1."},
          Case{"claude is not logged in", "claude is not logged in."},
          Case{"ffmpegx failed", "Ffmpegx failed."}})
        EXPECT_EQ(Failure::sentenceCased(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
