#include "ToolConfig.h"

#include "Support/Config/TranscriptionModels.h"
#include "Support/Foundation/JsonReader.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace corvane::cli {

namespace {

const QStringList summaryBackends{QStringLiteral("claude-cli"), QStringLiteral("codex-cli"),
                                  QStringLiteral("anthropic-api"), QStringLiteral("openai-compatible"),
                                  QStringLiteral("none")};

QString quoted(const QStringList& words) {
    QStringList result;
    for (const auto& word : words)
        result << QLatin1Char('"') + word + QLatin1Char('"');
    return result.join(QStringLiteral(", "));
}

QString shown(const QJsonValue& value) {
    if (value.isString())
        return QLatin1Char('"') + value.toString().left(80) + QLatin1Char('"');
    if (value.isDouble())
        return QString::number(value.toDouble());
    return jsonTypeName(value);
}

// The JSON reader's "path: expected a number, found a string" as a sentence.
QString sentence(const QString& readerError) {
    static const QRegularExpression typeError(QStringLiteral("^(.+): expected (.+), found (.+)$"));
    static const QRegularExpression missing(QStringLiteral("^(.+): missing$"));
    if (const auto match = typeError.match(readerError); match.hasMatch())
        return QStringLiteral("The setting %1 must be %2, not %3.")
            .arg(match.captured(1), match.captured(2), match.captured(3));
    if (const auto match = missing.match(readerError); match.hasMatch())
        return QStringLiteral("The setting %1 is missing.").arg(match.captured(1));
    return QStringLiteral("The settings cannot be read: %1.").arg(readerError);
}

// Reads the settings of one object, keeping the first problem.
class Section {
public:
    Section(QJsonObject object, QString path) : object_(std::move(object)), path_(std::move(path)) {}

    QString pathOf(const char* key) const {
        return path_.isEmpty() ? QLatin1String(key) : path_ + QLatin1Char('.') + QLatin1String(key);
    }

    // The value when present and not null, else absent; a value of another type is a problem.
    std::optional<QJsonValue> value(const char* key, QJsonValue::Type type, const char* typeName) {
        const QJsonValue found = object_.value(QLatin1String(key));
        if (problem_ || found.isUndefined() || found.isNull())
            return std::nullopt;
        if (found.type() != type) {
            fail(QStringLiteral("The setting %1 must be %2, not %3.")
                     .arg(pathOf(key), QLatin1String(typeName), jsonTypeName(found)));
            return std::nullopt;
        }
        return found;
    }
    std::optional<QString> text(const char* key) {
        const auto found = value(key, QJsonValue::String, "a string");
        return found ? std::optional(found->toString()) : std::nullopt;
    }
    std::optional<QJsonObject> object(const char* key) {
        const auto found = value(key, QJsonValue::Object, "an object");
        return found ? std::optional(found->toObject()) : std::nullopt;
    }
    std::optional<QJsonArray> array(const char* key) {
        const auto found = value(key, QJsonValue::Array, "an array");
        return found ? std::optional(found->toArray()) : std::nullopt;
    }

    // A text that must be one of the words.
    std::optional<QString> oneOf(const char* key, const QStringList& words) {
        const auto found = text(key);
        if (found && !words.contains(*found)) {
            fail(QStringLiteral("The setting %1 must be one of %2, not \"%3\".")
                     .arg(pathOf(key), quoted(words), found->left(80)));
            return std::nullopt;
        }
        return found;
    }

    // An http or https address with a host.
    std::optional<QString> address(const char* key) {
        const auto found = text(key);
        if (!found)
            return found;
        const QUrl url(found->trimmed(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
            url.host().isEmpty()) {
            fail(QStringLiteral("The setting %1 must be an http or https address such as "
                                "http://localhost:8080, not \"%2\".")
                     .arg(pathOf(key), found->left(80)));
            return std::nullopt;
        }
        return found;
    }

    void fail(QString message) {
        if (!problem_)
            problem_ = std::move(message);
    }
    const std::optional<QString>& problem() const { return problem_; }

private:
    QJsonObject object_;
    QString path_;
    std::optional<QString> problem_;
};

bool isFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

std::optional<QString> checkSeconds(const char* key, double value, double lowest, double highest) {
    if (std::isfinite(value) && value >= lowest && value <= highest)
        return std::nullopt;
    return QStringLiteral("The setting detection.%1 must be from %2 to %3 seconds, not %4.")
        .arg(QLatin1String(key))
        .arg(lowest)
        .arg(highest)
        .arg(value);
}

} // namespace

ToolConfig::ToolConfig() : localModel(TranscriptionModels::defaultModel()) {}

std::expected<ToolConfig, QString> ToolConfig::fromJson(const QJsonObject& document) {
    ToolConfig config;
    Section top(document, {});
    if (const auto owner = top.text("ownerName"))
        config.ownerName = *owner;
    if (const auto vocabulary = top.array("vocabulary")) {
        for (qsizetype i = 0; i < vocabulary->size(); ++i) {
            if (!vocabulary->at(i).isString()) {
                top.fail(QStringLiteral("The setting vocabulary must be a list of texts; entry %1 is %2.")
                             .arg(i + 1)
                             .arg(jsonTypeName(vocabulary->at(i))));
                break;
            }
            config.vocabulary << vocabulary->at(i).toString();
        }
    }
    if (const auto language = top.text("language")) {
        static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
        if (!word.match(*language).hasMatch())
            top.fail(QStringLiteral("The setting language must be \"auto\" or a language code such as "
                                    "\"en\", not \"%1\".")
                         .arg(language->left(80)));
        config.language = *language;
    }

    if (const auto transcription = top.object("transcription")) {
        Section section(*transcription, QStringLiteral("transcription"));
        if (const auto backend =
                section.oneOf("backend", {QStringLiteral("local"), QStringLiteral("server")}))
            config.transcriptionBackend = *backend;
        if (const auto local = section.object("local")) {
            Section localSection(*local, QStringLiteral("transcription.local"));
            if (const auto model = localSection.text("model")) {
                if (!isFileName(*model))
                    localSection.fail(QStringLiteral("The setting transcription.local.model must be the name "
                                                     "of a file in the models folder, not \"%1\".")
                                          .arg(model->left(80)));
                config.localModel = *model;
            }
            if (localSection.problem())
                section.fail(*localSection.problem());
        }
        if (const auto server = section.object("server")) {
            Section serverSection(*server, QStringLiteral("transcription.server"));
            if (const auto url = serverSection.address("url"))
                config.serverURL = *url;
            if (serverSection.problem())
                section.fail(*serverSection.problem());
        }
        if (section.problem())
            top.fail(*section.problem());
    }

    if (const auto summary = top.object("summary")) {
        Section section(*summary, QStringLiteral("summary"));
        if (const auto backend = section.oneOf("backend", summaryBackends))
            config.summaryBackend = *backend;
        if (const auto model = section.text("model"); model && !model->isEmpty())
            config.summaryModel = *model;
        if (const auto baseURL = section.address("baseUrl"))
            config.summaryBaseURL = *baseURL;
        if (const auto variable = section.text("apiKeyEnv")) {
            static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
            if (!name.match(*variable).hasMatch())
                section.fail(QStringLiteral("The setting summary.apiKeyEnv must name an environment variable "
                                            "such as OPENAI_API_KEY, not \"%1\".")
                                 .arg(variable->left(80)));
            config.apiKeyEnv = *variable;
        }
        if (section.problem())
            top.fail(*section.problem());
    }

    const QJsonValue detection = document.value(QLatin1String("detection"));
    if (!top.problem() && !detection.isUndefined() && !detection.isNull()) {
        if (!detection.isObject()) {
            top.fail(QStringLiteral("The setting detection must be an object, not %1.")
                         .arg(jsonTypeName(detection)));
        } else if (auto read = DetectionConfig::fromJson(detection); !read) {
            top.fail(sentence(QStringLiteral("detection.") + read.error()));
        } else {
            config.detection = std::move(*read);
        }
    }
    if (!top.problem()) {
        const DetectionConfig& d = config.detection;
        for (const auto& problem : {checkSeconds("startDebounceSeconds", d.startDebounceSeconds, 0, 600),
                                    checkSeconds("endGraceSeconds", d.endGraceSeconds, 0, 3600),
                                    checkSeconds("promptTimeoutSeconds", d.promptTimeoutSeconds, 1, 3600)})
            if (problem)
                top.fail(*problem);
        for (qsizetype i = 0; i < d.watchedApps.size(); ++i) {
            const WatchedApp& app = d.watchedApps[i];
            if (app.name.trimmed().isEmpty() || app.bundlePrefix.trimmed().isEmpty())
                top.fail(QStringLiteral("Watched app %1 in detection.watchedApps needs a name and a "
                                        "bundlePrefix that are not empty.")
                             .arg(i + 1));
        }
    }

    if (const auto binaries = top.object("binaries")) {
        for (auto it = binaries->begin(); it != binaries->end(); ++it) {
            if (it.value().isNull())
                continue;
            if (!it.value().isString() || !it.value().toString().startsWith(QLatin1Char('/'))) {
                top.fail(
                    QStringLiteral("The setting binaries.%1 must be the absolute path of a program, not %2.")
                        .arg(it.key(), shown(it.value())));
                break;
            }
            config.binaries.insert(it.key(), it.value().toString());
        }
    }

    if (top.problem())
        return std::unexpected(*top.problem());
    return config;
}

std::expected<QJsonObject, QString> ToolConfig::document(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        const QByteArray before = bytes.left(error.offset);
        const qsizetype line = before.count('\n') + 1;
        const qsizetype column = error.offset - (before.lastIndexOf('\n') + 1) + 1;
        return std::unexpected(
            QStringLiteral("The settings file is not valid JSON: %1 at line %2, column %3.")
                .arg(error.errorString())
                .arg(line)
                .arg(column));
    }
    if (!document.isObject())
        return std::unexpected(QStringLiteral("The settings file must hold one JSON object."));
    return document.object();
}

std::expected<ToolConfig, QString> ToolConfig::parse(const QByteArray& bytes) {
    const auto object = document(bytes);
    if (!object)
        return std::unexpected(object.error());
    return fromJson(*object);
}

std::expected<ToolConfig, QString> ToolConfig::load(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return ToolConfig();
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("%1 cannot be read: %2.").arg(path, file.errorString()));
    return parse(file.readAll());
}

QJsonObject ToolConfig::toJson() const {
    QJsonArray apps;
    for (const auto& app : detection.watchedApps)
        apps.append(app.toJson());
    QJsonObject summary{{QStringLiteral("backend"), summaryBackend},
                        {QStringLiteral("baseUrl"), effectiveBaseURL()}};
    if (summaryModel)
        summary.insert(QStringLiteral("model"), *summaryModel);
    if (const auto variable = effectiveKeyVariable())
        summary.insert(QStringLiteral("apiKeyEnv"), *variable);
    QJsonObject binaryPaths;
    for (auto it = binaries.begin(); it != binaries.end(); ++it)
        binaryPaths.insert(it.key(), it.value());
    return QJsonObject{
        {QStringLiteral("ownerName"), ownerName},
        {QStringLiteral("vocabulary"), QJsonArray::fromStringList(vocabulary)},
        {QStringLiteral("language"), language},
        {QStringLiteral("transcription"),
         QJsonObject{{QStringLiteral("backend"), transcriptionBackend},
                     {QStringLiteral("local"), QJsonObject{{QStringLiteral("model"), localModel}}},
                     {QStringLiteral("server"), QJsonObject{{QStringLiteral("url"), serverURL}}}}},
        {QStringLiteral("summary"), summary},
        {QStringLiteral("detection"),
         QJsonObject{{QStringLiteral("watchedApps"), apps},
                     {QStringLiteral("startDebounceSeconds"), detection.startDebounceSeconds},
                     {QStringLiteral("endGraceSeconds"), detection.endGraceSeconds},
                     {QStringLiteral("promptTimeoutSeconds"), detection.promptTimeoutSeconds}}},
        {QStringLiteral("binaries"), binaryPaths},
    };
}

SummaryService ToolConfig::summaryService() const {
    return SummaryServices::current(summaryBackend, effectiveBaseURL());
}

QString ToolConfig::effectiveBaseURL() const {
    return summaryBaseURL.value_or(SummaryServices::openAIBaseURL());
}

std::optional<QString> ToolConfig::effectiveKeyVariable() const {
    if (summaryBackend == QLatin1String("none") || summaryBackend == QLatin1String("claude-cli") ||
        summaryBackend == QLatin1String("codex-cli"))
        return std::nullopt;
    if (apiKeyEnv)
        return apiKeyEnv;
    return SummaryServices::keyVariable(summaryService());
}

QString ToolConfig::engine() const {
    return localModel.endsWith(QLatin1String(".gguf")) ? QStringLiteral("nemo-speech")
                                                       : QStringLiteral("whisper-cli");
}

} // namespace corvane::cli
