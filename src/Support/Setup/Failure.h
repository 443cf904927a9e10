#pragma once

#include "Support/Foundation/RawValue.h"
#include "Support/Setup/Prerequisite.h"

#include <QString>

#include <optional>

namespace corvane {

// Whatever went wrong with a call, as the user sees it: a title, an explanation, up to two
// recovery actions and, during a model download, its progress.
struct Failure {
    enum class Kind {
        microphoneDenied,
        callAudioUnverified,
        modelMissing,
        engineMissing,
        engineOverrideInvalid,
        claudeLogin,
        claudeMissing,
        claudeError,
        notFinished,
        ownershipUnknown,
        noSpeech,
        noUsableAudio,
        unreadableImport,
        notEnoughSpace,
        settingsUnreadable,
        engineOutput,
        processing,
        cancelled,
    };

    enum class Severity {
        failed,      // shown with the attention mark and announced
        waiting,     // waits for setup or a download
        notFinished, // left unfinished, can be resumed
    };

    // A recovery button. Only copyInstallCommand carries a payload, the command text.
    struct Action {
        enum class Kind {
            copyInstallCommand,
            openMicrophoneSettings,
            openSystemAudioSettings,
            checkAgain,
            downloadModel,
            pauseDownload,
            resumeDownload,
            showLog,
            openSetup,
            openConfig,
            logInToClaude,
            useAPIKey,
            installClaudeCode,
            skipSummaries,
            writeNotes,
            playAudio,
            moveToTrash,
            revealInFinder,
            importAudio,
            openStorage,
            tryAgain,
        };

        Kind kind = Kind::tryAgain;
        QString installCommand;

        static Action of(Kind kind) { return {kind, {}}; }
        static Action copyInstallCommand(QString command) {
            return {Kind::copyInstallCommand, std::move(command)};
        }

        // The button's localized title.
        QString title() const;

        bool operator==(const Action&) const = default;
    };

    // A running or paused model download.
    struct ModelDownload {
        std::optional<double> fraction;
        bool paused = false;
        bool operator==(const ModelDownload&) const = default;
    };

    Kind kind = Kind::processing;
    Severity severity = Severity::failed;
    QString title;
    QString explanation;
    std::optional<Action> primary;
    std::optional<Action> secondary;
    // 0…1, only on model-download failures.
    std::optional<double> progress;

    bool operator==(const Failure&) const = default;

    static const Failure& microphoneDenied();
    static const Failure& claudeNotLoggedIn();
    static const Failure& notFinished();
    static const Failure& ownershipUnknown();
    static const Failure& unreadableImport();

    // From the tool's error text (meta.json's "error" or a failed run's last message). Only the
    // first non-empty line is read. claudeLoginMissing: the setup checks say Claude is not logged in.
    static Failure from(const std::optional<QString>& error, bool claudeLoginMissing);
    // A call waiting for setup. claudeMissing: the setup checks say Claude Code is not installed.
    static Failure waiting(Prerequisite prerequisite, bool claudeLoginMissing,
                           const std::optional<ModelDownload>& download,
                           const std::optional<QString>& missingEngine, bool claudeMissing = false);
    static Failure waitingForModel(const std::optional<ModelDownload>& download);
    static Failure noSpeech(bool audioAvailable);

    // Trimmed, first character in upper case, a final "." unless it ends in ".", "!", "?" or "…".
    // A sentence that starts with a program's name (whisper-cli, ffmpeg, claude…) keeps its case:
    // that is what the user types to run it.
    static QString sentenceCased(const QString& text);
};

QString rawValue(Failure::Kind kind);
template <> std::optional<Failure::Kind> fromRaw<Failure::Kind>(const QString& raw);
QString rawValue(Failure::Action::Kind kind);
template <> std::optional<Failure::Action::Kind> fromRaw<Failure::Action::Kind>(const QString& raw);

} // namespace corvane
