#include "Summarizer.h"

#include "Binaries.h"
#include "HttpExchange.h"
#include "ProgramRun.h"

#include "Support/Config/SummaryServices.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace corvane::cli::Summarizer {

namespace {

const char* const shape = R"({
  "title": "a short title for the call",
  "overview": "two to four sentences on what the call was about and what came of it",
  "participants": ["every person who spoke or was named as taking part"],
  "notes": [{"topic": "a topic of the call", "points": ["what was said about it"]}],
  "decisions": ["each decision taken"],
  "actionItems": [{"owner": "who does it, or Unassigned", "task": "what is to be done", "due": "when, only if said"}],
  "openQuestions": ["each question left open"]
})";

ProcessStop refusedKey(const QUrl& url) {
    return ProcessStop::failed(
        QStringLiteral("Corvane will not send the summary API key over plain HTTP to %1. "
                       "Use an https:// address, or a server on this computer.")
            .arg(url.host()));
}

ProcessStop missingSetup(const QString& message) {
    return ProcessStop::waiting(QStringLiteral("summary-account"), message);
}

std::optional<QByteArray> keyFrom(const QString& variable) {
    const QByteArray value = qgetenv(variable.toLocal8Bit().constData()).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

Step<QString> httpError(const QString& service, const std::expected<Http::Reply, Http::Failure>& reply,
                        const QUrl& url, double timeoutSeconds, const std::optional<QByteArray>& key) {
    if (!reply) {
        switch (reply.error().kind) {
        case Http::Failure::Kind::interrupted:
            return std::unexpected(ProcessStop::interrupted());
        case Http::Failure::Kind::timedOut:
            return std::unexpected(ProcessStop::failed(QStringLiteral("%1 did not answer within %2 seconds.")
                                                           .arg(service, QString::number(timeoutSeconds))));
        case Http::Failure::Kind::unreachable:
            return std::unexpected(
                ProcessStop::failed(QStringLiteral("%1 at %2 could not be reached: %3.")
                                        .arg(service, url.host(), reply.error().description)));
        }
    }
    if (reply->status == 401 || reply->status == 403)
        return std::unexpected(ProcessStop::failed(
            QStringLiteral("%1 refused the API key (HTTP %2): %3 Check the key in Settings > Summary.")
                .arg(service)
                .arg(reply->status)
                .arg(Http::replyMessage(reply->body, key))));
    return std::unexpected(ProcessStop::failed(QStringLiteral("%1 answered HTTP %2: %3")
                                                   .arg(service)
                                                   .arg(reply->status)
                                                   .arg(Http::replyMessage(reply->body, key))));
}

Backend claudeBackend(const QString& program, const std::optional<QString>& model, double limit) {
    return {QStringLiteral("Claude Code"), [program, model, limit](const QString& prompt) -> Step<QString> {
                QStringList arguments{QStringLiteral("-p"), QStringLiteral("--output-format"),
                                      QStringLiteral("json")};
                if (model)
                    arguments << QStringLiteral("--model") << *model;
                const auto run =
                    runProgram(QStringLiteral("claude"), program, arguments, prompt.toUtf8(), limit);
                if (!run)
                    return std::unexpected(run.error());
                const QJsonObject result = QJsonDocument::fromJson(run->output.trimmed()).object();
                const bool isError = result.value(QLatin1String("is_error")).toBool(false);
                if (run->status != 0 || isError) {
                    QString reason = result.value(QLatin1String("result")).toString().simplified();
                    if (reason.isEmpty())
                        reason = lastLine(run->error);
                    if (reason.isEmpty())
                        reason = lastLine(run->output);
                    if (reason.isEmpty())
                        reason = QStringLiteral("exit status %1").arg(run->status);
                    return std::unexpected(ProcessStop::failed(
                        QStringLiteral("claude reported an error: %1").arg(reason.left(300))));
                }
                if (result.value(QLatin1String("result")).isString())
                    return result.value(QLatin1String("result")).toString();
                return QString::fromUtf8(run->output);
            }};
}

Backend codexBackend(const QString& program, const std::optional<QString>& model, double limit) {
    return {QStringLiteral("Codex"), [program, model, limit](const QString& prompt) -> Step<QString> {
                QTemporaryDir folder;
                const QString answer = folder.filePath(QStringLiteral("answer.txt"));
                QStringList arguments{QStringLiteral("exec"),
                                      QStringLiteral("--skip-git-repo-check"),
                                      QStringLiteral("--sandbox"),
                                      QStringLiteral("read-only"),
                                      QStringLiteral("--color"),
                                      QStringLiteral("never"),
                                      QStringLiteral("--output-last-message"),
                                      answer};
                if (model)
                    arguments << QStringLiteral("--model") << *model;
                arguments << QStringLiteral("-");
                const auto run =
                    runProgram(QStringLiteral("codex"), program, arguments, prompt.toUtf8(), limit);
                if (!run)
                    return std::unexpected(run.error());
                if (run->status != 0) {
                    QString reason = lastLine(run->error);
                    if (reason.isEmpty())
                        reason = QStringLiteral("exit status %1").arg(run->status);
                    return std::unexpected(
                        ProcessStop::failed(QStringLiteral("codex reported an error: %1").arg(reason)));
                }
                QFile file(answer);
                if (file.open(QIODevice::ReadOnly))
                    return QString::fromUtf8(file.readAll());
                return QString::fromUtf8(run->output);
            }};
}

Backend anthropicBackend(const QUrl& url, const QByteArray& key, const QString& model, double timeout) {
    return {QStringLiteral("the Anthropic API"),
            [url, key, model, timeout](const QString& prompt) -> Step<QString> {
                const QJsonObject body{
                    {QStringLiteral("model"), model},
                    {QStringLiteral("max_tokens"), 8192},
                    {QStringLiteral("messages"),
                     QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                            {QStringLiteral("content"), prompt}}}}};
                Http::Request request;
                request.url = url;
                request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
                request.headers = {{"Content-Type", "application/json"},
                                   {"x-api-key", key},
                                   {"anthropic-version", "2023-06-01"}};
                request.idleSeconds = timeout;
                const auto reply = Http::exchange(std::move(request));
                if (!reply || reply->status != 200)
                    return httpError(QStringLiteral("The Anthropic API"), reply, url, timeout, key);
                const QJsonArray content =
                    QJsonDocument::fromJson(reply->body).object().value(QLatin1String("content")).toArray();
                QString text;
                for (const QJsonValue& block : content)
                    if (block.toObject().value(QLatin1String("type")).toString() == QLatin1String("text"))
                        text += block.toObject().value(QLatin1String("text")).toString();
                return text;
            }};
}

Backend openAIBackend(const QUrl& url, const std::optional<QByteArray>& key, const QString& model,
                      double timeout) {
    return {QStringLiteral("%1 (%2)").arg(model, url.host()),
            [url, key, model, timeout](const QString& prompt) -> Step<QString> {
                const QJsonObject body{
                    {QStringLiteral("model"), model},
                    {QStringLiteral("temperature"), 0.2},
                    {QStringLiteral("messages"),
                     QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                            {QStringLiteral("content"), prompt}}}}};
                Http::Request request;
                request.url = url;
                request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
                request.headers = {{"Content-Type", "application/json"}};
                if (key)
                    request.headers.append({"Authorization", "Bearer " + *key});
                request.idleSeconds = timeout;
                const auto reply = Http::exchange(std::move(request));
                if (!reply || reply->status != 200)
                    return httpError(QStringLiteral("The summary server"), reply, url, timeout, key);
                const QJsonArray choices =
                    QJsonDocument::fromJson(reply->body).object().value(QLatin1String("choices")).toArray();
                return choices.first()
                    .toObject()
                    .value(QLatin1String("message"))
                    .toObject()
                    .value(QLatin1String("content"))
                    .toString();
            }};
}

QUrl endpoint(const QString& base, const QString& path) {
    QUrl url(base.trimmed());
    QString joined = url.path();
    while (joined.endsWith(QLatin1Char('/')))
        joined.chop(1);
    url.setPath(joined + path);
    return url;
}

QString clock(double seconds) {
    const qint64 total = qint64(std::max(0.0, seconds));
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

QJsonArray strings(const QStringList& list) {
    return QJsonArray::fromStringList(list);
}

void bullets(QString& out, const QStringList& items) {
    for (const QString& item : items)
        out += QStringLiteral("- %1\n").arg(item);
}

} // namespace

Step<std::optional<Backend>> backend(const ToolConfig& config, const ProcessingSettings& settings) {
    const QString& name = config.summaryBackend;
    if (name == QLatin1String("none"))
        return std::optional<Backend>();
    if (name == QLatin1String("claude-cli") || name == QLatin1String("codex-cli")) {
        const bool claude = name == QLatin1String("claude-cli");
        const QString program = claude ? QStringLiteral("claude") : QStringLiteral("codex");
        auto found = Binaries::find(program, config.binaries);
        if (!found) {
            ProcessStop stop = found.error();
            stop.waitingFor = QStringLiteral("summary-account");
            stop.message += QStringLiteral(" Install it or choose another summary service in Settings.");
            return std::unexpected(stop);
        }
        return std::optional(claude
                                 ? claudeBackend(*found, config.summaryModel, settings.summaryTimeoutSeconds)
                                 : codexBackend(*found, config.summaryModel, settings.summaryTimeoutSeconds));
    }
    const auto variable = config.effectiveKeyVariable();
    const std::optional<QByteArray> key = variable ? keyFrom(*variable) : std::nullopt;
    if (name == QLatin1String("anthropic-api")) {
        if (!key)
            return std::unexpected(missingSetup(
                QStringLiteral(
                    "No API key for the Anthropic API: %1 is not set. Add the key in Settings > Summary.")
                    .arg(variable.value_or(QStringLiteral("ANTHROPIC_API_KEY")))));
        QString base = qEnvironmentVariable("ANTHROPIC_BASE_URL");
        if (base.isEmpty())
            base = QStringLiteral("https://api.anthropic.com");
        const QUrl url = endpoint(base, QStringLiteral("/v1/messages"));
        if (!Http::keyMayTravelTo(url))
            return std::unexpected(refusedKey(url));
        const QString model =
            config.summaryModel.value_or(SummaryServices::modelPlaceholder(SummaryService::anthropic));
        return std::optional(anthropicBackend(url, *key, model, settings.summaryTimeoutSeconds));
    }
    // An OpenAI-compatible server.
    const SummaryService service = config.summaryService();
    const QUrl url = endpoint(config.effectiveBaseURL(), QStringLiteral("/chat/completions"));
    const bool needsKey = service == SummaryService::openAI || service == SummaryService::gemini ||
                          service == SummaryService::openRouter;
    if (needsKey && !key)
        return std::unexpected(missingSetup(
            QStringLiteral(
                "No API key for the summary service: %1 is not set. Add the key in Settings > Summary.")
                .arg(variable.value_or(QString()))));
    if (key && !Http::keyMayTravelTo(url))
        return std::unexpected(refusedKey(url));
    if (!config.summaryModel)
        return std::unexpected(missingSetup(
            QStringLiteral("No summary model is chosen. Choose a model in Settings > Summary.")));
    return std::optional(openAIBackend(url, key, *config.summaryModel, settings.summaryTimeoutSeconds));
}

QString prompt(const CallTranscript& transcript, const ToolConfig& config) {
    QString text = QStringLiteral(
        "You write the notes of a recorded call from its transcript. Answer with one JSON object and nothing "
        "else, in exactly this shape (every key present; empty lists where there is nothing; leave \"due\" "
        "out "
        "when no date was said):\n");
    text += QLatin1String(shape);
    text +=
        QStringLiteral("\n\nWrite in the language of the call. The person who recorded the call is %1; "
                       "their lines are marked with that name. Lines marked \"Others\" are from the other "
                       "side of the call, whose speaker is not known.\n")
            .arg(config.ownerName);
    if (!config.vocabulary.isEmpty())
        text += QStringLiteral("Names and terms that may come up, spelled as they should be: %1.\n")
                    .arg(config.vocabulary.join(QStringLiteral(", ")));
    text += QStringLiteral("\nTranscript:\n");
    for (const CallTranscript::Segment& segment : transcript.segments)
        text += QStringLiteral("[%1] %2: %3\n").arg(clock(segment.start), segment.speaker, segment.text);
    return text;
}

std::expected<CallSummary, QString> readReply(const QString& reply) {
    const qsizetype first = reply.indexOf(QLatin1Char('{'));
    const qsizetype last = reply.lastIndexOf(QLatin1Char('}'));
    if (first < 0 || last < first)
        return std::unexpected(QStringLiteral("the answer holds no JSON object"));
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(reply.mid(first, last - first + 1).toUtf8(), &error);
    if (!document.isObject())
        return std::unexpected(
            QStringLiteral("the answer's JSON does not read: %1").arg(error.errorString()));
    return CallSummary::fromJson(document.object());
}

Step<CallSummary> summarize(const Backend& backend, const CallTranscript& transcript,
                            const ToolConfig& config) {
    const QString question = prompt(transcript, config);
    auto answer = backend.ask(question);
    if (!answer)
        return std::unexpected(answer.error());
    auto summary = readReply(*answer);
    if (summary)
        return *summary;
    // One more try, told what was wrong.
    answer = backend.ask(question +
                         QStringLiteral("\nYour previous answer could not be used (%1). Answer with the JSON "
                                        "object alone.\n")
                             .arg(summary.error()));
    if (!answer)
        return std::unexpected(answer.error());
    summary = readReply(*answer);
    if (!summary)
        return std::unexpected(
            ProcessStop::failed(QStringLiteral("The summary could not be read from %1's answer: %2.")
                                    .arg(backend.description, summary.error())));
    return *summary;
}

QJsonObject toJson(const CallSummary& summary) {
    QJsonArray notes;
    for (const CallSummary::Note& note : summary.notes)
        notes.append(QJsonObject{{QStringLiteral("topic"), note.topic},
                                 {QStringLiteral("points"), strings(note.points)}});
    QJsonArray items;
    for (const CallSummary::ActionItem& item : summary.actionItems) {
        QJsonObject object{{QStringLiteral("owner"), item.owner}, {QStringLiteral("task"), item.task}};
        if (item.due)
            object.insert(QStringLiteral("due"), *item.due);
        items.append(object);
    }
    return {{QStringLiteral("title"), summary.title},
            {QStringLiteral("overview"), summary.overview},
            {QStringLiteral("participants"), strings(summary.participants)},
            {QStringLiteral("notes"), notes},
            {QStringLiteral("decisions"), strings(summary.decisions)},
            {QStringLiteral("actionItems"), items},
            {QStringLiteral("openQuestions"), strings(summary.openQuestions)}};
}

QString markdown(const CallSummary& summary) {
    QString out = QStringLiteral("# %1\n\n%2\n").arg(summary.title, summary.overview.trimmed());
    if (!summary.participants.isEmpty()) {
        out += QStringLiteral("\n## Participants\n\n");
        bullets(out, summary.participants);
    }
    if (!summary.notes.isEmpty()) {
        out += QStringLiteral("\n## Notes\n");
        for (const CallSummary::Note& note : summary.notes) {
            out += QStringLiteral("\n### %1\n\n").arg(note.topic);
            bullets(out, note.points);
        }
    }
    if (!summary.decisions.isEmpty()) {
        out += QStringLiteral("\n## Decisions\n\n");
        bullets(out, summary.decisions);
    }
    if (!summary.actionItems.isEmpty()) {
        out += QStringLiteral("\n## Action items\n\n");
        for (const CallSummary::ActionItem& item : summary.actionItems)
            out += QStringLiteral("- [ ] %1: %2%3\n")
                       .arg(item.owner, item.task,
                            item.due ? QStringLiteral(" (%1)").arg(*item.due) : QString());
    }
    if (!summary.openQuestions.isEmpty()) {
        out += QStringLiteral("\n## Open questions\n\n");
        bullets(out, summary.openQuestions);
    }
    return out;
}

} // namespace corvane::cli::Summarizer
