#include "Support/Config/SummaryServices.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
constexpr auto ollamaURL = "http://localhost:11434/v1";
constexpr auto lmStudioURL = "http://localhost:1234/v1";
} // namespace

TEST(SummaryService, TableValuesThatOtherPartsReadBack) {
    struct Case {
        SummaryService service;
        const char* backend;
        const char* keyVariable; // nullptr: none
        bool hasDefault;
        bool local;
    };
    const Case cases[] = {
        {SummaryService::claudeCode, "claude-cli", nullptr, false, false},
        {SummaryService::codex, "codex-cli", nullptr, false, false},
        {SummaryService::anthropic, "anthropic-api", "ANTHROPIC_API_KEY", false, false},
        {SummaryService::openAI, "openai-compatible", "OPENAI_API_KEY", true, false},
        {SummaryService::gemini, "openai-compatible", "GEMINI_API_KEY", true, false},
        {SummaryService::openRouter, "openai-compatible", "OPENROUTER_API_KEY", true, false},
        {SummaryService::ollama, "openai-compatible", nullptr, true, true},
        {SummaryService::lmStudio, "openai-compatible", nullptr, true, true},
        {SummaryService::otherServer, "openai-compatible", "SUMMARY_API_KEY", false, false},
        {SummaryService::off, "none", nullptr, false, false},
    };
    ASSERT_EQ(std::size(cases), SummaryServices::allCases().size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(rawValue(c.service).toStdString());
        EXPECT_EQ(SummaryServices::allCases()[i], c.service);
        EXPECT_EQ(SummaryServices::backend(c.service), c.backend);
        EXPECT_EQ(SummaryServices::keyVariable(c.service),
                  c.keyVariable ? std::optional<QString>(c.keyVariable) : std::nullopt);
        EXPECT_EQ(SummaryServices::defaultBaseURL(c.service).has_value(), c.hasDefault);
        EXPECT_EQ(SummaryServices::runsOnThisMac(c.service), c.local);
        EXPECT_EQ(fromRaw<SummaryService>(rawValue(c.service)), c.service);
    }
    // The public endpoints are HTTPS with the documented paths.
    EXPECT_TRUE(SummaryServices::defaultBaseURL(SummaryService::gemini)->startsWith("https://"));
    EXPECT_TRUE(SummaryServices::defaultBaseURL(SummaryService::gemini)->endsWith("/v1beta/openai"));
    EXPECT_TRUE(SummaryServices::defaultBaseURL(SummaryService::openRouter)->endsWith("/api/v1"));
    EXPECT_EQ(SummaryServices::openAIBaseURL(), SummaryServices::defaultBaseURL(SummaryService::openAI));
    EXPECT_EQ(fromRaw<SummaryService>("LmStudio"), std::nullopt);
    EXPECT_EQ(SummaryServices::modelPlaceholder(SummaryService::claudeCode), "claude-opus-5");
}

TEST(SummaryService, EveryKeyVariableIsSortedWithoutRepeats) {
    EXPECT_EQ(SummaryServices::everyKeyVariable(),
              (QStringList{"ANTHROPIC_API_KEY", "GEMINI_API_KEY", "OPENAI_API_KEY", "OPENROUTER_API_KEY",
                           "SUMMARY_API_KEY"}));
}

TEST(SummaryService, CurrentFromBackendAndAddress) {
    const QString openAI = SummaryServices::openAIBaseURL();
    struct Case {
        const char* backend;
        QString url;
        SummaryService expected;
    };
    const Case cases[] = {
        {"claude-cli", ollamaURL, SummaryService::claudeCode}, // fixed backends ignore the address
        {"codex-cli", openAI, SummaryService::codex},
        {"anthropic-api", "", SummaryService::anthropic},
        {"none", ollamaURL, SummaryService::off},
        {"openai-compatible", QString(ollamaURL) + "/", SummaryService::ollama},
        {"openai-compatible", lmStudioURL, SummaryService::lmStudio},
        {"openai-compatible", "http://localhost:8080/v1", SummaryService::otherServer},
        {"openai-compatible", "HTTP://localhost:11434/v1", SummaryService::otherServer},
        {"openai-compatible", "http://localhost:11434/v1/chat", SummaryService::otherServer},
        {"openai-compatible", *SummaryServices::defaultBaseURL(SummaryService::gemini) + "//",
         SummaryService::gemini},
        {"Claude-cli", openAI, SummaryService::openAI}, // unknown backends go by the address
        {"Claude-cli", "http://example.test/v1", SummaryService::otherServer},
        {"", openAI, SummaryService::openAI},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.backend) + " " + c.url.toStdString());
        EXPECT_EQ(SummaryServices::current(c.backend, c.url), c.expected);
    }
}

TEST(SummaryService, AddressWhenChoosing) {
    struct Case {
        SummaryService choosing;
        QString current;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {SummaryService::otherServer, QString(lmStudioURL) + "/", "http://localhost:8080/v1"},
        {SummaryService::otherServer, SummaryServices::openAIBaseURL(), "http://localhost:8080/v1"},
        {SummaryService::otherServer, "https://llm.example.test/v1/", "https://llm.example.test/v1/"},
        {SummaryService::otherServer, "", ""},
        {SummaryService::ollama, "https://llm.example.test/v1", QString(ollamaURL)},
        {SummaryService::lmStudio, "", QString(lmStudioURL)},
        {SummaryService::anthropic, "https://llm.example.test/v1", std::nullopt},
        {SummaryService::claudeCode, ollamaURL, std::nullopt},
        {SummaryService::off, ollamaURL, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.choosing).toStdString() + " from " + c.current.toStdString());
        EXPECT_EQ(SummaryServices::address(c.choosing, c.current), c.expected);
    }
}
