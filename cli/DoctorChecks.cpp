#include "DoctorChecks.h"

#include "Binaries.h"
#include "HttpGet.h"

#include "Support/Config/TranscriptionModels.h"
#include "Support/Setup/Prerequisites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace corvane::cli::DoctorChecks {

namespace {

PrerequisiteCheck check(const QString& name, bool ok, const QString& detail, bool required = true) {
    PrerequisiteCheck result;
    result.name = name;
    result.ok = ok;
    result.detail = detail;
    result.required = required;
    return result;
}

// A program, found as `process` finds it.
PrerequisiteCheck program(const ToolConfig& config, const QString& name, bool required) {
    const Binaries::Lookup found = Binaries::lookup(name, config.binaries);
    PrerequisiteCheck result =
        check(name, found.path.has_value(), found.path.value_or(found.missing), required);
    result.path = found.configured ? found.configured : found.path;
    if (found.configured && !found.path)
        result.reason = QStringLiteral("invalid-override");
    return result;
}

// Model files start with their format's magic; anything else is damaged.
bool hasModelMagic(const QString& path, const QString& name) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    if (head == "GGUF")
        return true;
    // whisper.cpp's ggml files: the number 0x67676d6c, little-endian.
    return name.endsWith(QLatin1String(".bin")) && head == QByteArray("lmgg", 4);
}

PrerequisiteCheck model(const ToolConfig& config, const QString& home, bool required) {
    const QString path = home + QStringLiteral("/models/") + config.localModel;
    const QFileInfo file(path);
    PrerequisiteCheck result;
    if (!file.isFile())
        result =
            check(config.localModel, false, QStringLiteral("Model file %1 is missing.").arg(path), required);
    else if (file.size() == 0 || !hasModelMagic(path, config.localModel)) {
        result =
            check(config.localModel, false, QStringLiteral("Model file %1 is damaged.").arg(path), required);
        result.reason = QStringLiteral("corrupt");
    } else {
        result = check(config.localModel, true, path, required);
    }
    result.path = path;
    result.downloadable = TranscriptionModels::builtIn().contains(config.localModel);
    return result;
}

QString userHome() {
    return QDir::homePath();
}

QJsonObject readObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 16 * 1024 * 1024)
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool hasEnvironment(const QString& variable) {
    return !qEnvironmentVariableIsEmpty(variable.toLocal8Bit().constData());
}

// Claude Code keeps its login in its config folder; an API key in the environment also serves.
PrerequisiteCheck claudeLogin(bool required) {
    const QString configured = qEnvironmentVariable("CLAUDE_CONFIG_DIR");
    const QString folder = configured.isEmpty() ? userHome() + QStringLiteral("/.claude") : configured;
    const QJsonObject account = readObject(userHome() + QStringLiteral("/.claude.json"))
                                    .value(QLatin1String("oauthAccount"))
                                    .toObject();
    const bool credentials = QFileInfo::exists(folder + QStringLiteral("/.credentials.json"));
    if (credentials || !account.isEmpty()) {
        PrerequisiteCheck result =
            check(QStringLiteral("claude-login"), true, QStringLiteral("Logged in"), required);
        if (const auto email = account.value(QLatin1String("emailAddress")); email.isString())
            result.account = email.toString();
        return result;
    }
    if (hasEnvironment(QStringLiteral("ANTHROPIC_API_KEY")))
        return check(QStringLiteral("claude-login"), true, QStringLiteral("Uses ANTHROPIC_API_KEY"),
                     required);
    PrerequisiteCheck result =
        check(QStringLiteral("claude-login"), false, QStringLiteral("Not logged in"), required);
    result.reason = QStringLiteral("not-logged-in");
    return result;
}

PrerequisiteCheck codexLogin(bool required) {
    const QString configured = qEnvironmentVariable("CODEX_HOME");
    const QString folder = configured.isEmpty() ? userHome() + QStringLiteral("/.codex") : configured;
    if (QFileInfo::exists(folder + QStringLiteral("/auth.json")))
        return check(QStringLiteral("codex-login"), true, QStringLiteral("Logged in"), required);
    PrerequisiteCheck result =
        check(QStringLiteral("codex-login"), false, QStringLiteral("Not logged in"), required);
    result.reason = QStringLiteral("not-logged-in");
    return result;
}

PrerequisiteCheck keyCheck(const QString& name, const QString& variable) {
    // Only whether it is there: the key itself is never printed.
    const bool present = hasEnvironment(variable);
    return check(name, present,
                 present ? QStringLiteral("%1 is set").arg(variable)
                         : QStringLiteral("%1 is not set").arg(variable));
}

bool isOwnServer(SummaryService service) {
    return service == SummaryService::ollama || service == SummaryService::lmStudio ||
           service == SummaryService::otherServer;
}

PrerequisiteCheck server(const ToolConfig& config, const Options& options) {
    const QString address = config.effectiveBaseURL();
    QString trimmed = address;
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const auto reply = httpGet(QUrl(trimmed + QStringLiteral("/models")), {}, options.serverTimeoutMs);
    // Any HTTP answer means a server listens there; whether the key fits is the models list's business.
    PrerequisiteCheck result =
        reply ? check(QStringLiteral("summary-server"), true, QStringLiteral("%1 answers").arg(address))
              : check(QStringLiteral("summary-server"), false,
                      QStringLiteral("Nothing answered at %1: %2").arg(address, reply.error().message));
    result.path = address;
    return result;
}

void summaryChecks(const ToolConfig& config, const Options& options, QList<PrerequisiteCheck>& checks) {
    const QString& backend = config.summaryBackend;
    if (backend == QLatin1String("claude-cli")) {
        // Without the program there is no login to check: the missing program is the whole story.
        PrerequisiteCheck claude = program(config, QStringLiteral("claude"), true);
        checks << claude;
        if (claude.ok)
            checks << claudeLogin(true);
    } else if (backend == QLatin1String("codex-cli")) {
        PrerequisiteCheck codex = program(config, QStringLiteral("codex"), true);
        checks << codex;
        if (codex.ok)
            checks << codexLogin(true);
    } else if (backend == QLatin1String("anthropic-api")) {
        checks << keyCheck(QStringLiteral("anthropic-api-key"),
                           config.effectiveKeyVariable().value_or(QStringLiteral("ANTHROPIC_API_KEY")));
    } else if (backend == QLatin1String("openai-compatible")) {
        const SummaryService service = config.summaryService();
        if (const auto variable = config.effectiveKeyVariable();
            variable && !SummaryServices::runsOnThisMac(service))
            checks << keyCheck(QStringLiteral("summary-api-key"), *variable);
        checks << check(QStringLiteral("summary-model"), config.summaryModel.has_value(),
                        config.summaryModel ? *config.summaryModel : QStringLiteral("No model is chosen"));
        if (options.probeServer && isOwnServer(service))
            checks << server(config, options);
    }
}

} // namespace

QList<PrerequisiteCheck> run(const QString& home, const Options& options) {
    const auto loaded = ToolConfig::load(home + QStringLiteral("/config.json"));
    const ToolConfig config = loaded.value_or(ToolConfig());
    const bool local = config.transcriptionBackend == QLatin1String("local");
    const QString engine = config.engine();

    QList<PrerequisiteCheck> checks;
    PrerequisiteCheck engineCheck = program(config, engine, local);
    engineCheck.downloadable = Prerequisites::downloadedEngines().contains(engine);
    checks << engineCheck;
    checks << program(config, QStringLiteral("ffmpeg"), true)
           << program(config, QStringLiteral("ffprobe"), true);
    checks << model(config, home, local);
    summaryChecks(config, options, checks);
    checks << (loaded ? check(QStringLiteral("config"), true,
                              QFileInfo::exists(home + QStringLiteral("/config.json"))
                                  ? QStringLiteral("config.json is valid")
                                  : QStringLiteral("No config.json yet; the defaults apply"))
                      : check(QStringLiteral("config"), false, loaded.error()));
    return checks;
}

QJsonObject toJson(const PrerequisiteCheck& check) {
    QJsonObject line{{QStringLiteral("event"), QStringLiteral("check")},
                     {QStringLiteral("name"), check.name},
                     {QStringLiteral("ok"), check.ok},
                     {QStringLiteral("required"), check.required},
                     {QStringLiteral("detail"), check.detail}};
    if (check.path)
        line.insert(QStringLiteral("path"), *check.path);
    if (check.reason)
        line.insert(QStringLiteral("reason"), *check.reason);
    if (check.totalBytes)
        line.insert(QStringLiteral("total"), *check.totalBytes);
    if (check.account)
        line.insert(QStringLiteral("account"), *check.account);
    if (check.downloadable)
        line.insert(QStringLiteral("downloadable"), true);
    return line;
}

QString inWords(const PrerequisiteCheck& check) {
    const QString state = check.ok         ? QStringLiteral("ok")
                          : check.required ? QStringLiteral("MISSING")
                                           : QStringLiteral("-");
    // One arg() for all: names and paths may hold "%3", which a later arg() would fill in.
    return QStringLiteral("%1 %2 %3%4")
        .arg(state.leftJustified(8), check.name.leftJustified(32), check.detail,
             check.required ? QString() : QStringLiteral(" (not needed now)"));
}

std::optional<QString> waitingFor(const QList<PrerequisiteCheck>& checks) {
    static const QStringList summaryNames{QStringLiteral("claude"),
                                          QStringLiteral("claude-login"),
                                          QStringLiteral("codex"),
                                          QStringLiteral("codex-login"),
                                          QStringLiteral("anthropic-api-key"),
                                          QStringLiteral("summary-api-key"),
                                          QStringLiteral("summary-model")};
    std::optional<QString> summary;
    for (const PrerequisiteCheck& check : checks) {
        if (!check.required || check.ok || check.name == QLatin1String("config") ||
            check.name == QLatin1String("summary-server"))
            continue;
        // Transcription comes first: without it there is nothing to summarize.
        if (check.isModel())
            return QStringLiteral("model");
        if (summaryNames.contains(check.name)) {
            summary = QStringLiteral("summary-account");
            continue;
        }
        return check.name;
    }
    return summary;
}

} // namespace corvane::cli::DoctorChecks
