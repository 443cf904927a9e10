#pragma once

#include "ProcessStop.h"
#include "ProcessingSettings.h"
#include "ToolConfig.h"

#include "Store/CallSummary.h"
#include "Store/CallTranscript.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::cli::Summarizer {

// A configured summary service: what the progress line calls it, and one question to it.
struct Backend {
    QString description;
    std::function<Step<QString>(const QString& prompt)> ask;
};

// The service of the configuration, with its key from the environment; absent for "none". Setup
// that is missing (no program, no key, no model) is a wait for "summary-account"; a key that would
// travel over plain HTTP to another computer is refused. The Anthropic API is reached at
// ANTHROPIC_BASE_URL when that is set (as Anthropic's own tools do), else its public address.
Step<std::optional<Backend>> backend(const ToolConfig& config, const ProcessingSettings& settings);

// Asks for the notes in the shape of "summary.json" and checks the answer; an answer that does not
// read is asked for once more, then fails.
Step<CallSummary> summarize(const Backend& backend, const CallTranscript& transcript,
                            const ToolConfig& config);

// The question: instructions, the owner, the vocabulary, the transcript.
QString prompt(const CallTranscript& transcript, const ToolConfig& config);
// The notes in a model's answer: the JSON object in it, code fences and talk around it ignored.
std::expected<CallSummary, QString> readReply(const QString& reply);

QJsonObject toJson(const CallSummary& summary);
// "summary.md", from the same notes.
QString markdown(const CallSummary& summary);

} // namespace corvane::cli::Summarizer
