#include "Support/Config/SummaryServices.h"

#include "Support/Foundation/L10n.h"

#include <algorithm>

namespace corvane {

namespace {
struct Row {
    SummaryService service;
    const char* raw;
    const char* title;
    const char* backend;
    const char* defaultBaseURL; // nullptr: none
    const char* keyVariable;    // nullptr: none
    const char* placeholder;
    bool localizedPlaceholder;
    bool runsOnThisMac;
};

constexpr const char* typeAModel = "Type a model name";

// One row per case, in case order.
constexpr std::array<Row, 10> table{{
    {SummaryService::claudeCode, "claudeCode", "Claude Code login", "claude-cli", nullptr, nullptr,
     "claude-opus-5", false, false},
    {SummaryService::codex, "codex", "Codex login (ChatGPT)", "codex-cli", nullptr, nullptr, "Codex default",
     true, false},
    {SummaryService::anthropic, "anthropic", "Anthropic API", "anthropic-api", nullptr, "ANTHROPIC_API_KEY",
     "claude-opus-5", false, false},
    {SummaryService::openAI, "openAI", "OpenAI API", "openai-compatible", "https://api.openai.com/v1",
     "OPENAI_API_KEY", typeAModel, true, false},
    {SummaryService::gemini, "gemini", "Google Gemini API", "openai-compatible",
     "https://generativelanguage.googleapis.com/v1beta/openai", "GEMINI_API_KEY", typeAModel, true, false},
    {SummaryService::openRouter, "openRouter", "OpenRouter", "openai-compatible",
     "https://openrouter.ai/api/v1", "OPENROUTER_API_KEY", typeAModel, true, false},
    {SummaryService::ollama, "ollama", "Ollama on this Mac", "openai-compatible", "http://localhost:11434/v1",
     nullptr, typeAModel, true, true},
    {SummaryService::lmStudio, "lmStudio", "LM Studio on this Mac", "openai-compatible",
     "http://localhost:1234/v1", nullptr, typeAModel, true, true},
    {SummaryService::otherServer, "otherServer", "Other compatible server", "openai-compatible", nullptr,
     "SUMMARY_API_KEY", typeAModel, true, false},
    {SummaryService::off, "off", "Off", "none", nullptr, nullptr, typeAModel, true, false},
}};

const Row& row(SummaryService service) {
    return table[static_cast<std::size_t>(service)];
}

std::optional<QString> optionalText(const char* text) {
    if (!text)
        return std::nullopt;
    return QString::fromLatin1(text);
}

QString trimmedOfSlashes(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char('/'))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char('/'))
        --end;
    return text.mid(start, end - start);
}

// The known default matching an address, in case order.
std::optional<SummaryService> serviceWithDefault(const QString& address) {
    const QString bare = trimmedOfSlashes(address);
    for (const auto& entry : table) {
        if (entry.defaultBaseURL && bare == QLatin1String(entry.defaultBaseURL))
            return entry.service;
    }
    return std::nullopt;
}
} // namespace

QString rawValue(SummaryService service) {
    return QString::fromLatin1(row(service).raw);
}

template <> std::optional<SummaryService> fromRaw<SummaryService>(const QString& raw) {
    for (const auto& entry : table) {
        if (raw == QLatin1String(entry.raw))
            return entry.service;
    }
    return std::nullopt;
}

namespace SummaryServices {

const std::array<SummaryService, 10>& allCases() {
    static const std::array<SummaryService, 10> cases = [] {
        std::array<SummaryService, 10> result{};
        for (std::size_t i = 0; i < table.size(); ++i)
            result[i] = table[i].service;
        return result;
    }();
    return cases;
}

QString title(SummaryService service) {
    return QString::fromLatin1(row(service).title);
}

QString backend(SummaryService service) {
    return QString::fromLatin1(row(service).backend);
}

std::optional<QString> defaultBaseURL(SummaryService service) {
    return optionalText(row(service).defaultBaseURL);
}

std::optional<QString> keyVariable(SummaryService service) {
    return optionalText(row(service).keyVariable);
}

QString modelPlaceholder(SummaryService service) {
    const Row& entry = row(service);
    return entry.localizedPlaceholder ? L10n::text(entry.placeholder)
                                      : QString::fromLatin1(entry.placeholder);
}

bool runsOnThisMac(SummaryService service) {
    return row(service).runsOnThisMac;
}

QStringList everyKeyVariable() {
    QStringList names;
    for (SummaryService service : allCases()) {
        if (auto name = keyVariable(service); name && !names.contains(*name))
            names.append(*name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

SummaryService current(const QString& backendText, const QString& baseURL) {
    for (SummaryService fixed : {SummaryService::claudeCode, SummaryService::codex, SummaryService::anthropic,
                                 SummaryService::off}) {
        if (backendText == backend(fixed))
            return fixed;
    }
    return serviceWithDefault(baseURL).value_or(SummaryService::otherServer);
}

std::optional<QString> address(SummaryService choosing, const QString& currentAddress) {
    if (choosing == SummaryService::otherServer) {
        // Never carry a known provider's address over to a server of the user's own.
        if (serviceWithDefault(currentAddress))
            return QStringLiteral("http://localhost:8080/v1");
        return currentAddress;
    }
    return defaultBaseURL(choosing);
}

QString openAIBaseURL() {
    return *defaultBaseURL(SummaryService::openAI);
}

} // namespace SummaryServices

} // namespace corvane
