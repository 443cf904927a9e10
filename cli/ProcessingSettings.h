#pragma once

#include <QJsonObject>
#include <QString>

#include <expected>
#include <optional>

namespace corvane::cli {

// The settings of config.json that only transcription, summaries and model downloads read, beside
// what ToolConfig holds. All optional:
//   "transcription" / "server" / "model"           model name sent to the server ("whisper-1")
//   "transcription" / "server" / "apiKeyEnv"       variable holding the server's key (none)
//   "transcription" / "server" / "timeoutSeconds"  idle time-out of one request (600)
//   "transcription" / "local" / "downloadUrl"      where `setup` fetches model files from: the
//                                                  address of a folder, <downloadUrl>/<model file>
//   "transcription" / "local" / "sha256"           the model file's checksum, when known
//   "summary" / "timeoutSeconds"                   how long one summary request may go without
//                                                  an answer (600): the idle time of an HTTP
//                                                  request, the whole run of claude or codex
struct ProcessingSettings {
    QString serverModel = QStringLiteral("whisper-1");
    std::optional<QString> serverKeyVariable;
    double serverTimeoutSeconds = 600;
    QString downloadURL = defaultDownloadURL();
    std::optional<QString> modelSha256;
    double summaryTimeoutSeconds = 600;

    // whisper.cpp's published model files.
    static QString defaultDownloadURL();

    // A value of the wrong type or out of range is one sentence naming the setting.
    static std::expected<ProcessingSettings, QString> fromJson(const QJsonObject& document);
    // <home>/config.json; a missing file gives the defaults.
    static std::expected<ProcessingSettings, QString> load(const QString& path);
};

} // namespace corvane::cli
