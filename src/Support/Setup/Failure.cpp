#include "Support/Setup/Failure.h"

#include "Support/Foundation/L10n.h"
#include "Support/Setup/Prerequisites.h"

#include <QStringList>

#include <array>
#include <utility>

namespace corvane {

namespace {
using Kind = Failure::Kind;
using Severity = Failure::Severity;
using Action = Failure::Action;
using ActionKind = Failure::Action::Kind;

Failure make(Kind kind, Severity severity, const char* title, QString explanation,
             std::optional<Action> primary, std::optional<Action> secondary) {
    return {kind,
            severity,
            L10n::text(title),
            std::move(explanation),
            std::move(primary),
            std::move(secondary),
            std::nullopt};
}

Action act(ActionKind kind) {
    return Action::of(kind);
}

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

QString firstLine(const QString& text) {
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text[i])) {
            if (i > start)
                return text.mid(start, i - start);
            start = i + 1;
        }
    }
    return {};
}

QString audioCondition(const QString& line) {
    if (line.contains(QLatin1String("are empty")))
        return L10n::text("The recording files are empty.");
    if (line.contains(QLatin1String("are missing")))
        return L10n::text("The recording files are missing.");
    if (line.contains(QLatin1String("are unreadable")))
        return L10n::text("The recording files could not be read.");
    return L10n::text("No audio was left to transcribe.");
}

QString notInstalled(const QString& engine) {
    return L10n::filled("%@ is not installed on this Mac. Corvane needs it to write transcripts.", {engine});
}

// Rule 1: "<tool> was not found." for a tool that setup installs or downloads.
std::optional<Failure> missingTool(const QString& line) {
    const auto suffix = QStringLiteral(" was not found.");
    std::optional<QString> name;
    for (const auto& candidate : Prerequisites::installCommands().keys()) {
        if (line.startsWith(candidate + suffix)) {
            name = candidate;
            break;
        }
    }
    if (!name) {
        for (const auto& candidate : Prerequisites::downloadedEngines()) {
            if (line.startsWith(candidate + suffix)) {
                name = candidate;
                break;
            }
        }
    }
    if (!name)
        return std::nullopt;
    const auto notExecutable = QLatin1String("not executable:");
    if (line.contains(QLatin1String("The configured path is not executable:"))) {
        const QString path = line.mid(line.lastIndexOf(notExecutable) + notExecutable.size()).trimmed();
        return make(Kind::engineOverrideInvalid, Severity::waiting, "Transcription is not set up",
                    L10n::filled("The %@ path set in config.json is not executable: %@", {*name, path}),
                    act(ActionKind::openConfig), act(ActionKind::openSetup));
    }
    if (Prerequisites::downloadedEngines().contains(*name))
        return Failure::waitingForModel(std::nullopt);
    return make(Kind::engineMissing, Severity::waiting, "Transcription is not set up", notInstalled(*name),
                Action::copyInstallCommand(Prerequisites::installCommands().value(*name)),
                act(ActionKind::openSetup));
}

bool isEngineOutputLine(const QString& line) {
    for (const auto& engine : Prerequisites::transcriptionEngines()) {
        if (line.startsWith(engine + QLatin1String(" finished without writing")) ||
            line.startsWith(engine + QLatin1String(" wrote a transcript that could not be read")))
            return true;
    }
    return false;
}

Failure notesNotWritten(Kind kind, const QString& explanation) {
    return make(kind, Severity::failed, "Notes couldn't be written", explanation, act(ActionKind::tryAgain),
                act(ActionKind::showLog));
}

constexpr std::array<std::pair<ActionKind, const char*>, 21> actionTitles{{
    {ActionKind::copyInstallCommand, "Copy Install Command"},
    {ActionKind::openMicrophoneSettings, "Open Microphone Settings…"},
    {ActionKind::openSystemAudioSettings, "Open System Audio Settings…"},
    {ActionKind::checkAgain, "Check Again"},
    {ActionKind::downloadModel, "Download Model"},
    {ActionKind::pauseDownload, "Pause"},
    {ActionKind::resumeDownload, "Resume"},
    {ActionKind::showLog, "Show Log"},
    {ActionKind::openSetup, "Open Setup…"},
    {ActionKind::openConfig, "Open config.json"},
    {ActionKind::logInToClaude, "Log In to Claude…"},
    {ActionKind::useAPIKey, "Choose Summary Service…"},
    {ActionKind::installClaudeCode, "Install Claude Code…"},
    {ActionKind::skipSummaries, "Skip Summaries"},
    {ActionKind::writeNotes, "Write Notes"},
    {ActionKind::playAudio, "Play Audio"},
    {ActionKind::moveToTrash, "Move to Trash"},
    {ActionKind::revealInFinder, "Reveal in Finder"},
    {ActionKind::importAudio, "Import Audio…"},
    {ActionKind::openStorage, "Open Storage"},
    {ActionKind::tryAgain, "Try Again"},
}};

constexpr std::array<const char*, 21> actionRawValues{"copyInstallCommand",
                                                      "openMicrophoneSettings",
                                                      "openSystemAudioSettings",
                                                      "checkAgain",
                                                      "downloadModel",
                                                      "pauseDownload",
                                                      "resumeDownload",
                                                      "showLog",
                                                      "openSetup",
                                                      "openConfig",
                                                      "logInToClaude",
                                                      "useAPIKey",
                                                      "installClaudeCode",
                                                      "skipSummaries",
                                                      "writeNotes",
                                                      "playAudio",
                                                      "moveToTrash",
                                                      "revealInFinder",
                                                      "importAudio",
                                                      "openStorage",
                                                      "tryAgain"};

constexpr std::array<const char*, 18> kindRawValues{
    "microphoneDenied", "callAudioUnverified", "modelMissing",     "engineMissing",  "engineOverrideInvalid",
    "claudeLogin",      "claudeMissing",       "claudeError",      "notFinished",    "ownershipUnknown",
    "noSpeech",         "noUsableAudio",       "unreadableImport", "notEnoughSpace", "settingsUnreadable",
    "engineOutput",     "processing",          "cancelled"};

template <class E, std::size_t N>
std::optional<E> readRaw(const std::array<const char*, N>& values, const QString& raw) {
    for (std::size_t i = 0; i < N; ++i) {
        if (raw == QLatin1String(values[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}
} // namespace

QString Failure::Action::title() const {
    for (const auto& [candidate, english] : actionTitles) {
        if (candidate == kind)
            return L10n::text(english);
    }
    return {};
}

const Failure& Failure::microphoneDenied() {
    static const Failure value =
        make(Kind::microphoneDenied, Severity::failed, "Corvane can't use the microphone",
             L10n::text("Microphone access is off for Corvane in System Settings."),
             act(ActionKind::openMicrophoneSettings), std::nullopt);
    return value;
}

const Failure& Failure::claudeNotLoggedIn() {
    static const Failure value =
        make(Kind::claudeLogin, Severity::failed, "Claude is not logged in",
             L10n::text("Log in and Corvane will finish the notes. The transcript is available."),
             act(ActionKind::logInToClaude), act(ActionKind::useAPIKey));
    return value;
}

const Failure& Failure::notFinished() {
    static const Failure value =
        make(Kind::notFinished, Severity::notFinished, "Notes were not finished",
             L10n::text("The available recording is saved. Corvane can resume writing the notes."),
             act(ActionKind::writeNotes), act(ActionKind::showLog));
    return value;
}

const Failure& Failure::ownershipUnknown() {
    static const Failure value = make(
        Kind::ownershipUnknown, Severity::notFinished, "Checking recording ownership",
        L10n::text(
            "Corvane could not confirm which app owns this recording, so its files were left untouched."),
        act(ActionKind::revealInFinder), act(ActionKind::showLog));
    return value;
}

const Failure& Failure::unreadableImport() {
    static const Failure value =
        make(Kind::unreadableImport, Severity::failed, "Corvane cannot read this file",
             L10n::text("Convert it to M4A or WAV and import it again."), act(ActionKind::importAudio),
             std::nullopt);
    return value;
}

Failure Failure::from(const std::optional<QString>& error, bool claudeLoginMissing) {
    const QString line = firstLine(error.value_or(QString()).trimmed());
    if (auto tool = missingTool(line))
        return *tool;
    if (line.startsWith(QLatin1String("Model file ")) && line.contains(QLatin1String(" is missing.")))
        return waitingForModel(std::nullopt);
    if (line.startsWith(QLatin1String("claude was not found.")))
        return make(
            Kind::claudeMissing, Severity::failed, "Claude Code is not installed",
            L10n::text("Install Claude Code or choose another summary option. The transcript is available."),
            act(ActionKind::installClaudeCode), act(ActionKind::skipSummaries));
    if (line.startsWith(QLatin1String("claude reported an error:"))) {
        if (claudeLoginMissing)
            return claudeNotLoggedIn();
        return notesNotWritten(Kind::claudeError, sentenceCased(line));
    }
    if (line.startsWith(QLatin1String("No usable audio is available:")) ||
        line.endsWith(QLatin1String("has no audio left to transcribe.")) ||
        line.startsWith(QLatin1String("No readable audio was found.")))
        return make(Kind::noUsableAudio, Severity::failed, "No usable audio is available",
                    audioCondition(line), act(ActionKind::revealInFinder), act(ActionKind::showLog));
    if (line.startsWith(QLatin1String("Corvane cannot read ")))
        return unreadableImport();
    if (isEngineOutputLine(line))
        return notesNotWritten(Kind::engineOutput, sentenceCased(line));
    const QString lower = line.toLower();
    if (lower.contains(QLatin1String("microphone")) && lower.contains(QLatin1String("permission")))
        return microphoneDenied();
    return notesNotWritten(Kind::processing,
                           line.isEmpty()
                               ? L10n::text("Processing was interrupted. Check the saved files before "
                                            "trying again.")
                               : sentenceCased(line));
}

Failure Failure::waiting(Prerequisite prerequisite, bool claudeLoginMissing,
                         const std::optional<ModelDownload>& download,
                         const std::optional<QString>& missingEngine, bool claudeMissing) {
    switch (prerequisite) {
    case Prerequisite::model:
        return waitingForModel(download);
    case Prerequisite::summaryAccount:
        if (claudeMissing) {
            Failure result = Failure::from(QStringLiteral("claude was not found."), false);
            result.severity = Severity::waiting;
            return result;
        }
        if (claudeLoginMissing) {
            Failure result = claudeNotLoggedIn();
            result.severity = Severity::waiting;
            return result;
        }
        return make(Kind::claudeMissing, Severity::waiting, "Waiting for setup",
                    L10n::text("Choose how summaries are written and Corvane will finish the notes. The "
                               "transcript is available."),
                    act(ActionKind::useAPIKey), act(ActionKind::skipSummaries));
    case Prerequisite::engine:
        break;
    }
    if (missingEngine && Prerequisites::downloadedEngines().contains(*missingEngine))
        return waitingForModel(download);
    if (missingEngine && Prerequisites::installCommands().contains(*missingEngine))
        return make(Kind::engineMissing, Severity::waiting, "Transcription is not set up",
                    notInstalled(*missingEngine),
                    Action::copyInstallCommand(Prerequisites::installCommands().value(*missingEngine)),
                    act(ActionKind::openSetup));
    return make(Kind::engineMissing, Severity::waiting, "Transcription is not set up",
                L10n::text("Complete setup to install the audio tools this call needs."),
                act(ActionKind::openSetup), act(ActionKind::showLog));
}

Failure Failure::waitingForModel(const std::optional<ModelDownload>& download) {
    const char* explanation = "Download the model to write this transcript.";
    ActionKind primary = ActionKind::downloadModel;
    if (download) {
        explanation =
            download->paused ? "The model download is paused." : "Downloading the transcription model…";
        primary = download->paused ? ActionKind::resumeDownload : ActionKind::pauseDownload;
    }
    Failure result = make(Kind::modelMissing, Severity::waiting, "Waiting for the transcription model",
                          L10n::text(explanation), act(primary), act(ActionKind::showLog));
    if (download)
        result.progress = download->fraction;
    return result;
}

Failure Failure::noSpeech(bool audioAvailable) {
    return make(Kind::noSpeech, Severity::failed, "No speech was transcribed",
                L10n::text("No speech was found in the available audio. Play it to check."),
                audioAvailable ? std::optional(act(ActionKind::playAudio)) : std::nullopt,
                act(ActionKind::moveToTrash));
}

QString Failure::sentenceCased(const QString& text) {
    QString result = text.trimmed();
    if (result.isEmpty())
        return result;
    static const QStringList programs = {QStringLiteral("whisper-cli"), QStringLiteral("ffmpeg"),
                                         QStringLiteral("ffprobe"),     QStringLiteral("claude"),
                                         QStringLiteral("codex"),       QStringLiteral("ollama")};
    const qsizetype wordEnd = [&] {
        qsizetype end = 0;
        while (end < result.size() && !result[end].isSpace() && result[end] != u':' && result[end] != u',')
            ++end;
        return end;
    }();
    if (!programs.contains(result.left(wordEnd))) {
        const qsizetype firstLength = result[0].isHighSurrogate() && result.size() > 1 ? 2 : 1;
        result = result.left(firstLength).toUpper() + result.mid(firstLength);
    }
    static const QString endings = QStringLiteral(".!?…");
    if (!endings.contains(result.back()))
        result += QLatin1Char('.');
    return result;
}

QString rawValue(Failure::Kind kind) {
    return QLatin1String(kindRawValues[static_cast<std::size_t>(kind)]);
}

template <> std::optional<Failure::Kind> fromRaw<Failure::Kind>(const QString& raw) {
    return readRaw<Failure::Kind>(kindRawValues, raw);
}

QString rawValue(Failure::Action::Kind kind) {
    return QLatin1String(actionRawValues[static_cast<std::size_t>(kind)]);
}

template <> std::optional<Failure::Action::Kind> fromRaw<Failure::Action::Kind>(const QString& raw) {
    return readRaw<Failure::Action::Kind>(actionRawValues, raw);
}

} // namespace corvane
