#pragma once

#include "ProcessStop.h"
#include "ProcessingSettings.h"
#include "ToolConfig.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::cli {

// What an engine heard on one track, in seconds from the track's own start.
struct HeardSegment {
    double start = 0;
    double end = 0;
    QString text;
    bool operator==(const HeardSegment&) const = default;
};

struct HeardTrack {
    QList<HeardSegment> segments;
    std::optional<QString> language;
};

// The configured way of turning a 16 kHz mono WAV into text.
struct TranscriptionEngine {
    QString backend; // "whisper-cli", "nemo-speech" or "server"
    QString model;
    std::function<Step<HeardTrack>(const QString& wavPath, const QString& workFolder)> transcribe;
};

namespace Transcription {

// The engine of the configuration: whisper-cli with a model under <home>/models, Parakeet through
// its nemo-speech command, or an OpenAI-compatible transcription server. A missing engine or model
// is a wait. "language" goes to the engine; the vocabulary never does.
//
// nemo-speech is called as `nemo-speech --model <file> --input <wav> --output <json>
// [--language <code>]` and writes {"language": …, "segments": [{"start", "end", "text"}…]}.
Step<TranscriptionEngine> engine(const ToolConfig& config, const ProcessingSettings& settings,
                                 const QString& home);

// whisper-cli's -oj file: "transcription" entries with "offsets" in milliseconds and "text".
std::expected<HeardTrack, QString> readWhisperJson(const QByteArray& bytes);
// A server's verbose_json answer, or nemo-speech's file: "segments" with seconds, else one "text".
std::expected<HeardTrack, QString> readSegmentsJson(const QByteArray& bytes);

} // namespace Transcription

} // namespace corvane::cli
