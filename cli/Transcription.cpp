#include "Transcription.h"

#include "Binaries.h"
#include "HttpExchange.h"
#include "ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <cmath>

namespace corvane::cli::Transcription {

namespace {

// whisper marks silence and noise with bracketed words; they are no speech.
bool isSpeech(const QString& text) {
    static const QRegularExpression marker(QStringLiteral("^[\\[(][^\\])]*[\\])]$"));
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && !marker.match(trimmed).hasMatch();
}

void addSegment(HeardTrack& track, double start, double end, const QString& text) {
    if (!isSpeech(text) || !std::isfinite(start) || !std::isfinite(end))
        return;
    start = std::max(0.0, start);
    track.segments.append({start, std::max(start, end), text.trimmed()});
}

QString fileRead(const QString& path, QByteArray& into) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    into = file.readAll();
    return {};
}

// What an engine left in its output file, or one clear failure naming why there is nothing.
Step<HeardTrack> engineTranscript(const QString& engine, const ProgramResult& run, const QString& outputPath,
                                  std::expected<HeardTrack, QString> (*read)(const QByteArray&)) {
    QByteArray bytes;
    const QString readError = fileRead(outputPath, bytes);
    if (run.status != 0 || !readError.isEmpty()) {
        QString reason = lastLine(run.error);
        if (reason.isEmpty())
            reason = run.status != 0 ? QStringLiteral("exit status %1").arg(run.status) : readError;
        return std::unexpected(ProcessStop::failed(
            QStringLiteral("%1 finished without writing a transcript: %2").arg(engine, reason)));
    }
    auto heard = read(bytes);
    if (!heard)
        return std::unexpected(ProcessStop::failed(
            QStringLiteral("%1 wrote a transcript that could not be read: %2").arg(engine, heard.error())));
    return *heard;
}

Step<HeardTrack> runWhisper(const QString& program, const QString& modelPath, const QString& language,
                            const QString& wavPath, const QString& workFolder) {
    const QString base = QDir(workFolder).filePath(QFileInfo(wavPath).completeBaseName());
    QFile::remove(base + QStringLiteral(".json"));
    const int threads = std::clamp(QThread::idealThreadCount(), 1, 8);
    const QStringList arguments{QStringLiteral("-m"),
                                modelPath,
                                QStringLiteral("-f"),
                                wavPath,
                                QStringLiteral("-l"),
                                language,
                                QStringLiteral("-t"),
                                QString::number(threads),
                                QStringLiteral("-oj"),
                                QStringLiteral("-of"),
                                base,
                                QStringLiteral("-np")};
    const auto run = runProgram(QStringLiteral("whisper-cli"), program, arguments);
    if (!run)
        return std::unexpected(run.error());
    return engineTranscript(QStringLiteral("whisper-cli"), *run, base + QStringLiteral(".json"),
                            readWhisperJson);
}

Step<HeardTrack> runNemo(const QString& program, const QString& modelPath, const QString& language,
                         const QString& wavPath, const QString& workFolder) {
    const QString output =
        QDir(workFolder).filePath(QFileInfo(wavPath).completeBaseName() + QStringLiteral(".nemo.json"));
    QFile::remove(output);
    QStringList arguments{QStringLiteral("--model"),  modelPath, QStringLiteral("--input"), wavPath,
                          QStringLiteral("--output"), output};
    if (language != QLatin1String("auto"))
        arguments << QStringLiteral("--language") << language;
    const auto run = runProgram(QStringLiteral("nemo-speech"), program, arguments);
    if (!run)
        return std::unexpected(run.error());
    return engineTranscript(QStringLiteral("nemo-speech"), *run, output, readSegmentsJson);
}

// An address without a path gets the usual "/v1"; one that names the endpoint is used as it is.
QUrl transcriptionsURL(const QString& address) {
    QUrl url(address.trimmed());
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (!path.endsWith(QLatin1String("/audio/transcriptions")))
        path += path.isEmpty() ? QStringLiteral("/v1/audio/transcriptions")
                               : QStringLiteral("/audio/transcriptions");
    url.setPath(path);
    return url;
}

Step<HeardTrack> runServer(const QUrl& url, const std::optional<QByteArray>& key, const QString& model,
                           const QString& language, double timeoutSeconds, const QString& wavPath) {
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const auto field = [&](const QByteArray& name, const QByteArray& value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"") + name + '"');
        part.setBody(value);
        multipart->append(part);
    };
    field("model", model.toUtf8());
    field("response_format", "verbose_json");
    field("timestamp_granularities[]", "segment");
    if (language != QLatin1String("auto"))
        field("language", language.toUtf8());
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"file\"; filename=\"") +
                           QFileInfo(wavPath).fileName().toUtf8() + '"');
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("audio/wav"));
    auto* file = new QFile(wavPath, multipart);
    if (!file->open(QIODevice::ReadOnly)) {
        delete multipart;
        return std::unexpected(ProcessStop::failed(
            QStringLiteral("The converted audio cannot be read: %1.").arg(file->errorString())));
    }
    filePart.setBodyDevice(file);
    multipart->append(filePart);

    Http::Request request;
    request.url = url;
    request.multipart = multipart;
    request.idleSeconds = timeoutSeconds;
    if (key)
        request.headers.append({"Authorization", "Bearer " + *key});
    const auto reply = Http::exchange(std::move(request));
    const QString where = url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    if (!reply) {
        switch (reply.error().kind) {
        case Http::Failure::Kind::interrupted:
            return std::unexpected(ProcessStop::interrupted());
        case Http::Failure::Kind::timedOut:
            return std::unexpected(ProcessStop::failed(
                QStringLiteral("The transcription server at %1 did not answer within %2 seconds.")
                    .arg(where)
                    .arg(timeoutSeconds)));
        case Http::Failure::Kind::unreachable:
            return std::unexpected(
                ProcessStop::failed(QStringLiteral("The transcription server at %1 could not be reached: %2.")
                                        .arg(where, reply.error().description)));
        }
    }
    if (reply->status == 401 || reply->status == 403)
        return std::unexpected(
            ProcessStop::failed(QStringLiteral("The transcription server refused the request (HTTP %1): %2")
                                    .arg(reply->status)
                                    .arg(Http::replyMessage(reply->body, key))));
    if (reply->status < 200 || reply->status > 299)
        return std::unexpected(
            ProcessStop::failed(QStringLiteral("The transcription server answered HTTP %1: %2")
                                    .arg(reply->status)
                                    .arg(Http::replyMessage(reply->body, key))));
    auto heard = readSegmentsJson(reply->body);
    if (!heard)
        return std::unexpected(ProcessStop::failed(
            QStringLiteral("The transcription server's answer could not be read: %1.").arg(heard.error())));
    return *heard;
}

} // namespace

std::expected<HeardTrack, QString> readWhisperJson(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (!document.isObject())
        return std::unexpected(error.error != QJsonParseError::NoError ? error.errorString()
                                                                       : QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();
    const QJsonValue entries = object.value(QLatin1String("transcription"));
    if (!entries.isArray())
        return std::unexpected(QStringLiteral("it has no \"transcription\" list"));
    HeardTrack track;
    for (const QJsonValue& value : entries.toArray()) {
        const QJsonObject entry = value.toObject();
        const QJsonObject offsets = entry.value(QLatin1String("offsets")).toObject();
        if (!offsets.value(QLatin1String("from")).isDouble() ||
            !offsets.value(QLatin1String("to")).isDouble() || !entry.value(QLatin1String("text")).isString())
            return std::unexpected(QStringLiteral("an entry lacks its offsets or text"));
        addSegment(track, offsets.value(QLatin1String("from")).toDouble() / 1000,
                   offsets.value(QLatin1String("to")).toDouble() / 1000,
                   entry.value(QLatin1String("text")).toString());
    }
    const QString language =
        object.value(QLatin1String("result")).toObject().value(QLatin1String("language")).toString();
    if (!language.isEmpty())
        track.language = language;
    return track;
}

std::expected<HeardTrack, QString> readSegmentsJson(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (!document.isObject())
        return std::unexpected(error.error != QJsonParseError::NoError ? error.errorString()
                                                                       : QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();
    HeardTrack track;
    const QJsonValue segments = object.value(QLatin1String("segments"));
    if (segments.isArray()) {
        for (const QJsonValue& value : segments.toArray()) {
            const QJsonObject segment = value.toObject();
            if (!segment.value(QLatin1String("start")).isDouble() ||
                !segment.value(QLatin1String("end")).isDouble() ||
                !segment.value(QLatin1String("text")).isString())
                return std::unexpected(QStringLiteral("a segment lacks its start, end or text"));
            addSegment(track, segment.value(QLatin1String("start")).toDouble(),
                       segment.value(QLatin1String("end")).toDouble(),
                       segment.value(QLatin1String("text")).toString());
        }
    } else if (object.value(QLatin1String("text")).isString()) {
        const double duration = object.value(QLatin1String("duration")).toDouble(0);
        addSegment(track, 0, duration, object.value(QLatin1String("text")).toString());
    } else {
        return std::unexpected(QStringLiteral("it has neither \"segments\" nor \"text\""));
    }
    const QString language = object.value(QLatin1String("language")).toString();
    if (!language.isEmpty())
        track.language = language;
    return track;
}

Step<TranscriptionEngine> engine(const ToolConfig& config, const ProcessingSettings& settings,
                                 const QString& home) {
    const QString language = config.language;
    if (config.transcriptionBackend == QLatin1String("server")) {
        const QUrl url = transcriptionsURL(config.serverURL);
        std::optional<QByteArray> key;
        if (settings.serverKeyVariable) {
            const QByteArray value = qgetenv(settings.serverKeyVariable->toLocal8Bit().constData()).trimmed();
            if (!value.isEmpty())
                key = value;
        }
        if (key && !Http::keyMayTravelTo(url))
            return std::unexpected(ProcessStop::failed(
                QStringLiteral(
                    "Corvane will not send the transcription server's key over plain HTTP to %1. Use an "
                    "https:// address, or a server on this computer.")
                    .arg(url.host())));
        TranscriptionEngine engine{QStringLiteral("server"), settings.serverModel, {}};
        engine.transcribe = [url, key, model = settings.serverModel, language,
                             timeout = settings.serverTimeoutSeconds](const QString& wav, const QString&) {
            return runServer(url, key, model, language, timeout, wav);
        };
        return engine;
    }

    const QString name = config.engine();
    const auto program = Binaries::find(name, config.binaries);
    if (!program)
        return std::unexpected(program.error());
    const QString modelPath = QDir(home).filePath(QStringLiteral("models/") + config.localModel);
    if (!QFileInfo(modelPath).isFile())
        return std::unexpected(ProcessStop::waiting(
            QStringLiteral("model"),
            QStringLiteral("Model file %1 is missing. Download it in Setup, or with: corvane setup")
                .arg(config.localModel)));
    TranscriptionEngine engine{name, config.localModel, {}};
    if (name == QLatin1String("nemo-speech"))
        engine.transcribe = [program = *program, modelPath, language](const QString& wav,
                                                                      const QString& work) {
            return runNemo(program, modelPath, language, wav, work);
        };
    else
        engine.transcribe = [program = *program, modelPath, language](const QString& wav,
                                                                      const QString& work) {
            return runWhisper(program, modelPath, language, wav, work);
        };
    return engine;
}

} // namespace corvane::cli::Transcription
