#pragma once

#include "Support/Config/CorvaneConfig.h"
#include "Support/Config/SummaryServices.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace corvane::cli {

// config.json as the tool reads it: every key it knows checked for type and range, defaults in
// place of absent keys. Keys it does not know are allowed and ignored. Errors are one sentence a
// person can act on.
struct ToolConfig {
    QString ownerName = QStringLiteral("Me");
    QStringList vocabulary;
    QString language = QStringLiteral("auto");
    QString transcriptionBackend = QStringLiteral("local");
    QString localModel;
    QString serverURL = QStringLiteral("http://localhost:8080");
    QString summaryBackend = QStringLiteral("claude-cli");
    std::optional<QString> summaryModel;
    // Absent means the OpenAI API's endpoint.
    std::optional<QString> summaryBaseURL;
    // Absent means the chosen service's own variable.
    std::optional<QString> apiKeyEnv;
    DetectionConfig detection;
    // "binaries": executables the user chose, by config key ("whisperCli", "ffmpeg"…).
    QMap<QString, QString> binaries;

    ToolConfig();

    static std::expected<ToolConfig, QString> fromJson(const QJsonObject& document);
    // The one JSON object a settings file holds, or why it holds none.
    static std::expected<QJsonObject, QString> document(const QByteArray& bytes);
    static std::expected<ToolConfig, QString> parse(const QByteArray& bytes);
    // A missing file gives the defaults; an unreadable one an error.
    static std::expected<ToolConfig, QString> load(const QString& path);

    // The effective configuration, defaults applied: what `config validate` answers and what
    // `init` writes.
    QJsonObject toJson() const;

    SummaryService summaryService() const;
    QString effectiveBaseURL() const;
    // The variable that carries the summary key, when the service takes one.
    std::optional<QString> effectiveKeyVariable() const;
    // The transcription engine the local model needs: "nemo-speech" for a GGUF (Parakeet) model,
    // "whisper-cli" otherwise.
    QString engine() const;

    bool operator==(const ToolConfig&) const = default;
};

} // namespace corvane::cli
