#pragma once

#include <QString>

#include <optional>

namespace corvane {

// One status row of the setup window and the settings tabs, with at most one button.
struct PrerequisiteRow {
    // The row's button. Only chooseEngine (a binary name) and copyCommand (a shell command) carry
    // a payload.
    struct Action {
        enum class Kind {
            chooseEngine,
            copyCommand,
            pause,
            resume,
            tryAgain,
            openStorage,
            download,
            installClaude,
            logIn,
            logInToCodex,
        };
        Kind kind;
        QString payload;

        static Action chooseEngine(QString binary) { return {Kind::chooseEngine, std::move(binary)}; }
        static Action copyCommand(QString command) { return {Kind::copyCommand, std::move(command)}; }
        static Action of(Kind kind) { return {kind, {}}; }

        // The button text (not looked up).
        QString label() const;

        bool operator==(const Action&) const = default;
    };

    QString id;
    QString title;
    std::optional<QString> detail;
    bool ok = false;
    std::optional<Action> action;
    // The models row while a download runs or is paused: the view adds the progress line.
    bool showsDownloadProgress = false;

    bool operator==(const PrerequisiteRow&) const = default;
};

} // namespace corvane
