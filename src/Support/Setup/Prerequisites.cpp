#include "Support/Setup/Prerequisites.h"

#include "Support/Foundation/L10n.h"

#include <QJsonValue>
#include <QLocale>

#include <cmath>

namespace corvane {

bool PrerequisiteCheck::isModel() const {
    return downloadable || name.endsWith(QLatin1String(".bin")) || name.endsWith(QLatin1String(".gguf"));
}

QString rawValue(SetupFailure::Kind kind) {
    switch (kind) {
    case SetupFailure::Kind::noSpace:
        return QStringLiteral("no-space");
    case SetupFailure::Kind::offline:
        return QStringLiteral("offline");
    case SetupFailure::Kind::corrupted:
        return QStringLiteral("corrupted");
    case SetupFailure::Kind::other:
        break;
    }
    return QStringLiteral("other");
}

template <> std::optional<SetupFailure::Kind> fromRaw<SetupFailure::Kind>(const QString& raw) {
    for (auto kind : {SetupFailure::Kind::noSpace, SetupFailure::Kind::offline, SetupFailure::Kind::corrupted,
                      SetupFailure::Kind::other}) {
        if (raw == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

SetupFailure SetupFailure::fromEvent(const QJsonObject& event) {
    SetupFailure failure;
    const QJsonValue kind = event.value(QLatin1String("kind"));
    if (kind.isString())
        failure.kind = fromRaw<Kind>(kind.toString()).value_or(Kind::other);
    const QJsonValue message = event.value(QLatin1String("message"));
    failure.message = message.isString() ? message.toString() : L10n::text("Setup could not finish.");
    return failure;
}

QString PrerequisiteRow::Action::label() const {
    switch (kind) {
    case Kind::chooseEngine:
        return QStringLiteral("Choose Engine…");
    case Kind::copyCommand:
        return QStringLiteral("Copy Command");
    case Kind::pause:
        return QStringLiteral("Pause");
    case Kind::resume:
        return QStringLiteral("Resume");
    case Kind::tryAgain:
        return QStringLiteral("Try Again");
    case Kind::openStorage:
        return QStringLiteral("Open Storage…");
    case Kind::download:
        return QStringLiteral("Download");
    case Kind::installClaude:
        return QStringLiteral("Install Claude Code…");
    case Kind::logIn:
        return QStringLiteral("Log In to Claude…");
    case Kind::logInToCodex:
        return QStringLiteral("Log In to Codex…");
    }
    return {};
}

namespace Prerequisites {

namespace {
using Action = PrerequisiteRow::Action;

using L10n::filled;

const QStringList& binaryOrder() {
    static const QStringList order{QStringLiteral("whisper-cli"), QStringLiteral("nemo-speech"),
                                   QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")};
    return order;
}

// The first required check of that name.
const PrerequisiteCheck* named(const QList<PrerequisiteCheck>& checks, const QString& name) {
    for (const auto& check : checks) {
        if (check.required && check.name == name)
            return &check;
    }
    return nullptr;
}

PrerequisiteRow row(const PrerequisiteCheck& check, QString title, std::optional<QString> detail = {},
                    std::optional<Action> action = {}) {
    return PrerequisiteRow{check.name, std::move(title),  std::move(detail),
                           check.ok,   std::move(action), false};
}

QString configuredPathDetail(const PrerequisiteCheck& check) {
    return filled("%@ is not at the configured path: %@", {check.name, check.path.value_or(QString())});
}

bool invalidOverride(const PrerequisiteCheck& check) {
    return check.reason == QLatin1String("invalid-override");
}

PrerequisiteRow binaryRow(const PrerequisiteCheck& c) {
    const QString title = transcriptionEngines().contains(c.name) ? L10n::text("Transcription engine")
                                                                  : filled("Audio conversion: %@", {c.name});
    if (c.ok)
        return row(c, title);
    if (invalidOverride(c))
        return row(c, title, configuredPathDetail(c), Action::chooseEngine(c.name));
    if (downloadedEngines().contains(c.name))
        return row(c, title, L10n::text("Parakeet is not available for this Mac. Choose a Whisper model."));
    return row(
        c, title,
        filled("Not installed. Corvane uses the Homebrew copy of %@ until an engine ships inside the app.",
               {c.name}),
        Action::copyCommand(installCommand(c.name)));
}

PrerequisiteRow modelsRow(const QList<PrerequisiteCheck>& models, bool downloading, bool paused,
                          const std::optional<SetupFailure>& failure, const ByteFormatter& bytes) {
    QList<PrerequisiteCheck> missing;
    bool anyDownloadable = false;
    for (const auto& check : models) {
        anyDownloadable = anyDownloadable || check.downloadable;
        if (!check.ok)
            missing.append(check);
    }
    PrerequisiteRow result{QStringLiteral("models"),
                           L10n::text(anyDownloadable ? "Model and engine" : "Models"),
                           std::nullopt,
                           missing.isEmpty(),
                           std::nullopt,
                           false};
    if (missing.isEmpty())
        return result;
    if (downloading || paused) {
        result.detail = L10n::text(downloading ? "Downloading…" : "Paused");
        result.action = Action::of(downloading ? Action::Kind::pause : Action::Kind::resume);
        result.showsDownloadProgress = true;
        return result;
    }
    if (failure) {
        result.detail = L10n::text(failure->message);
        result.action = Action::of(failure->kind == SetupFailure::Kind::noSpace ? Action::Kind::openStorage
                                                                                : Action::Kind::tryAgain);
        return result;
    }
    bool corrupt = false;
    double sum = 0;
    for (const auto& check : missing) {
        corrupt = corrupt || check.reason == QLatin1String("corrupt");
        sum += check.totalBytes.value_or(0);
    }
    QString detail = L10n::text(corrupt ? "A model file is damaged and needs to be downloaded again"
                                        : "Not downloaded yet");
    // A sum that no byte count can hold is left out rather than shown wrong.
    if (sum > 0 && std::isfinite(sum) && sum < 9.0e18)
        detail = filled("%@ (%@)", {detail, bytes(qint64(sum))});
    result.detail = detail;
    result.action = Action::of(Action::Kind::download);
    return result;
}

PrerequisiteRow claudeRow(const PrerequisiteCheck& c) {
    const QString title = QStringLiteral("Claude Code");
    const Action install = Action::of(Action::Kind::installClaude);
    if (c.ok)
        return row(c, title);
    return row(c, title, invalidOverride(c) ? configuredPathDetail(c) : L10n::text("Not installed"), install);
}

PrerequisiteRow loginRow(const PrerequisiteCheck& c) {
    const QString title = QStringLiteral("Claude login");
    if (c.ok) {
        if (c.account)
            return row(c, title, filled("Logged in as %@", {*c.account}));
        return row(c, title);
    }
    if (c.reason == QLatin1String("not-logged-in"))
        return row(c, title, L10n::text("Not logged in"), Action::of(Action::Kind::logIn));
    return row(c, title, L10n::text("Couldn't check the Claude login"));
}

PrerequisiteRow codexRow(const PrerequisiteCheck& c) {
    const QString title = QStringLiteral("Codex");
    if (c.ok)
        return row(c, title);
    if (invalidOverride(c))
        return row(c, title, configuredPathDetail(c));
    return row(c, title, L10n::text("Not installed"),
               Action::copyCommand(installCommand(QStringLiteral("codex"))));
}

PrerequisiteRow codexLoginRow(const PrerequisiteCheck& c) {
    const QString title = QStringLiteral("Codex login");
    if (c.ok)
        return row(c, title);
    if (c.reason == QLatin1String("not-logged-in"))
        return row(c, title, L10n::text("Not logged in"), Action::of(Action::Kind::logInToCodex));
    return row(c, title, L10n::text("Couldn't check the Codex login"));
}

// A row that only says what to fix elsewhere.
PrerequisiteRow hintRow(const PrerequisiteCheck& c, QString title, const QString& hint) {
    return row(c, std::move(title), c.ok ? std::nullopt : std::optional<QString>(hint));
}
} // namespace

const QSet<QString>& transcriptionEngines() {
    static const QSet<QString> names{QStringLiteral("whisper-cli"), QStringLiteral("nemo-speech")};
    return names;
}

const QSet<QString>& downloadedEngines() {
    static const QSet<QString> names{QStringLiteral("nemo-speech")};
    return names;
}

const QMap<QString, QString>& installCommands() {
    // Debian packages ffmpeg (with ffprobe) but not whisper.cpp, which is built from its source;
    // ~/.local/bin is on the tool's PATH.
    static const QMap<QString, QString> commands{
        {QStringLiteral("whisper-cli"),
         QStringLiteral(
             "git clone https://github.com/ggml-org/whisper.cpp && cmake -S whisper.cpp -B "
             "whisper.cpp/build && cmake --build whisper.cpp/build -j --config Release --target "
             "whisper-cli && install -D whisper.cpp/build/bin/whisper-cli ~/.local/bin/whisper-cli")},
        {QStringLiteral("ffmpeg"), QStringLiteral("sudo apt install ffmpeg")},
        {QStringLiteral("ffprobe"), QStringLiteral("sudo apt install ffmpeg")},
        {QStringLiteral("codex"), QStringLiteral("npm install -g @openai/codex")},
    };
    return commands;
}

const QSet<QString>& rowsSettingsAlreadyShowsAsFields() {
    static const QSet<QString> ids{QStringLiteral("anthropic-api-key"), QStringLiteral("summary-api-key"),
                                   QStringLiteral("summary-model")};
    return ids;
}

QUrl claudeSetupPage() {
    return QUrl(QStringLiteral("https://docs.anthropic.com/en/docs/claude-code/setup"));
}

QString installCommand(const QString& binary) {
    return installCommands().value(binary, installCommands().value(QStringLiteral("ffmpeg")));
}

QString configKey(const QString& binary) {
    if (binary == QLatin1String("whisper-cli"))
        return QStringLiteral("whisperCli");
    if (binary == QLatin1String("nemo-speech"))
        return QStringLiteral("nemoSpeech");
    return binary;
}

QString fileSizeText(qint64 bytes) {
    // Decimal units, as the desktop's file managers show sizes.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QList<PrerequisiteRow> rows(const QList<PrerequisiteCheck>& checks, bool downloading, bool paused,
                            const std::optional<SetupFailure>& failure, const ByteFormatter& bytes) {
    QList<PrerequisiteCheck> kept;
    for (const auto& check : checks) {
        if (check.required)
            kept.append(check);
    }
    QList<PrerequisiteRow> result;
    for (const auto& binary : binaryOrder()) {
        for (const auto& check : kept) {
            if (check.name == binary && !check.isModel()) {
                result.append(binaryRow(check));
                break;
            }
        }
    }
    QList<PrerequisiteCheck> models;
    for (const auto& check : kept) {
        if (check.isModel())
            models.append(check);
    }
    if (!models.isEmpty())
        result.append(
            modelsRow(models, downloading, paused, failure, bytes ? bytes : ByteFormatter(fileSizeText)));
    result.append(summaryRows(kept));
    if (const auto* config = named(kept, QStringLiteral("config")); config && !config->ok) {
        result.append(PrerequisiteRow{QStringLiteral("config"), QStringLiteral("Settings file"),
                                      L10n::text(config->detail), false, std::nullopt, false});
    }
    return result;
}

bool claudeMissing(const QList<PrerequisiteCheck>& checks) {
    const auto* claude = named(checks, QStringLiteral("claude"));
    return claude && !claude->ok;
}

bool claudeLoginMissing(const QList<PrerequisiteCheck>& checks) {
    // A login reported beside a missing program (an older tool) is no login problem.
    const auto* login = named(checks, QStringLiteral("claude-login"));
    return !claudeMissing(checks) && login && !login->ok && login->reason == QLatin1String("not-logged-in");
}

QList<PrerequisiteRow> summaryRows(const QList<PrerequisiteCheck>& checks) {
    QList<PrerequisiteRow> result;
    auto add = [&](const char* name, auto&& builder) {
        if (const auto* check = named(checks, QString::fromUtf8(name)))
            result.append(builder(*check));
    };
    add("claude", claudeRow);
    if (!claudeMissing(checks))
        add("claude-login", loginRow);
    add("codex", codexRow);
    add("codex-login", codexLoginRow);
    const QString addKey = L10n::text("Add your API key in Settings > Summary.");
    add("anthropic-api-key",
        [&](const PrerequisiteCheck& c) { return hintRow(c, QStringLiteral("API key"), addKey); });
    add("summary-api-key",
        [&](const PrerequisiteCheck& c) { return hintRow(c, QStringLiteral("API key"), addKey); });
    add("summary-model", [](const PrerequisiteCheck& c) {
        return hintRow(c, QStringLiteral("Model"), L10n::text("Choose a model in Settings > Summary."));
    });
    add("summary-server", [](const PrerequisiteCheck& c) {
        // Looked up, unlike the other titles, because it names the computer.
        return hintRow(c, L10n::text("Server on this Mac"),
                       filled("Nothing answered at %@. Start the server and check again.",
                              {c.path.value_or(QString())}));
    });
    return result;
}

} // namespace Prerequisites

} // namespace corvane
