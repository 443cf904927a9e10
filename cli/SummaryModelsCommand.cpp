#include "Command.h"
#include "HttpGet.h"
#include "Output.h"
#include "StopSignal.h"
#include "ToolConfig.h"

#include "Support/Foundation/CorvanePaths.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace corvane::cli {

namespace {

constexpr int timeoutMs = 15000;

// OpenAI's listing: {"data": [{"id": "…"}, …]}.
std::optional<QStringList> modelNames(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue data = document.object().value(QLatin1String("data"));
    if (!data.isArray())
        return std::nullopt;
    QStringList names;
    for (const auto& entry : data.toArray()) {
        const QJsonValue id = entry.toObject().value(QLatin1String("id"));
        if (id.isString() && !id.toString().isEmpty() && !names.contains(id.toString()))
            names << id.toString();
    }
    return names;
}

int run(const QStringList& args) {
    for (const QString& arg : args)
        if (arg != QLatin1String("--json"))
            return Output::fail(
                QStringLiteral("summary models takes only --json; see corvane summary models --help."),
                Status::usage);
    const auto config = ToolConfig::load(CorvanePaths::configFile());
    if (!config)
        return Output::fail(config.error());
    if (config->summaryBackend != QLatin1String("openai-compatible")) {
        const QString sentence = QStringLiteral("Model lists come only from an OpenAI-compatible summary "
                                                "service, and the summary backend is \"%1\".")
                                     .arg(config->summaryBackend);
        // A reader of JSON lines gets one too, saying that this backend has no list.
        if (Output::json())
            Output::event(QJsonObject{{QStringLiteral("event"), QStringLiteral("no-model-list")},
                                      {QStringLiteral("backend"), config->summaryBackend},
                                      {QStringLiteral("message"), sentence}},
                          {});
        return Output::fail(sentence);
    }

    const QString address = config->effectiveBaseURL();
    QString base = address.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + QStringLiteral("/models"));

    QList<QPair<QByteArray, QByteArray>> headers{{"Accept", "application/json"}};
    bool keyWithheld = false;
    if (const auto variable = config->effectiveKeyVariable()) {
        const QByteArray key = qgetenv(variable->toLocal8Bit().constData()).trimmed();
        // A key never crosses the network in the clear.
        keyWithheld = !key.isEmpty() && url.scheme() != QLatin1String("https") && !isLoopback(url);
        if (keyWithheld)
            Output::note(QStringLiteral("The key in %1 was not sent, because %2 is not an https address.")
                             .arg(*variable, address));
        else if (!key.isEmpty())
            headers.append({"Authorization", "Bearer " + key});
    }

    const auto reply = httpGet(url, headers, timeoutMs);
    if (!reply) {
        if (reply.error().stopped)
            return StopSignal::exitStatus();
        return Output::fail(
            QStringLiteral("Nothing answered at %1: %2.").arg(address, reply.error().message));
    }
    if ((reply->status == 401 || reply->status == 403) && keyWithheld)
        return Output::fail(
            QStringLiteral("The summary service at %1 asks for the API key, which Corvane sends "
                           "only over https or to a server on this computer.")
                .arg(address));
    if (reply->status == 401 || reply->status == 403)
        return Output::fail(QStringLiteral("The summary service at %1 refused the API key (HTTP %2).")
                                .arg(address, QString::number(reply->status)));
    if (reply->status < 200 || reply->status > 299)
        return Output::fail(
            QStringLiteral("The summary service at %1 answered HTTP %2 when asked for its models.")
                .arg(address, QString::number(reply->status)));
    const auto names = modelNames(reply->body);
    if (!names)
        return Output::fail(
            QStringLiteral("The summary service at %1 sent a models list that could not be read.")
                .arg(address));
    Output::event(QJsonObject{{QStringLiteral("models"), QJsonArray::fromStringList(*names)}},
                  names->isEmpty() ? QStringLiteral("The service offers no models.")
                                   : names->join(QLatin1Char('\n')));
    return Status::ok;
}

} // namespace

Command summaryModelsCommand() {
    return {
        {QStringLiteral("summary"), QStringLiteral("models")},
        QStringLiteral("summary models [--json]"),
        QStringLiteral("list the models of the OpenAI-compatible summary service"),
        QStringLiteral("Asks the summary service of config.json (summary.baseUrl) for its /models listing\n"
                       "and prints {\"models\": [\"…\", …]}. The API key comes from the variable that\n"
                       "summary.apiKeyEnv names and is sent only over https or to this computer."),
        run};
}

} // namespace corvane::cli
