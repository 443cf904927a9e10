#include "SettingsFixtures.h"
#include "TestSupport.h"

#include "Platform/Simulated/SimulatedKeyring.h"
#include "Support/Config/SummaryKeys.h"
#include "Support/Foundation/Log.h"
#include "Support/Setup/SetupService.h"
#include "UI/ViewModels/Settings/SettingsState.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace corvane;
using Draft = SettingsState::Draft;

namespace {
using test::configPath;
QJsonObject summaryOnDisk() {
    return QJsonDocument::fromJson(test::readFile(configPath())).object().value("summary").toObject();
}

QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

using test::printing;
// The files under the home whose bytes hold the text, but for the fake tool's journal, which
// records the environment the tool was given.
QStringList filesHolding(const QByteArray& text) {
    QStringList found;
    QDirIterator it(test::home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith("fake-journal.jsonl") && test::readFile(path).contains(text))
            found << path;
    }
    return found;
}

const QStringList twoModels{"listing models…", R"({"models":["a","b"],"other":1})"};

// A settings model over a fake tool, with a setup service of its own.
struct Fixture {
    test::FakeSetupTool tool;
    SetupService setup;
    std::unique_ptr<SettingsState> settings;
    std::vector<bool> saved;

    explicit Fixture(const QByteArray& config, const QJsonObject& step = printing(twoModels)) : tool(step) {
        test::writeFile(configPath(), config);
        settings = std::make_unique<SettingsState>(configPath(), test::acceptEverything);
        settings->setSetupService(&setup);
        settings->onSaved = [this](bool changesProcessing) { saved.push_back(changesProcessing); };
    }
    // Waits for the writes and a model fetch that they started.
    void settle() {
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return settings->writesInFlight() == 0 && !settings->loadingSummaryModels(); }));
    }
    QStringList modelRuns() const { return tool.runs().filter("summary models --json"); }
};
} // namespace

TEST(SummarySettings, SwitchingFromClaudeCodeToOllama) {
    Fixture f(R"({"summary": {"backend": "claude-cli", "model": "claude-opus-5", "apiKeyEnv": "X"}})");
    f.settings->setDraft(Draft::summaryModel, "half-typed");
    f.settings->setSummaryService(SummaryService::ollama);
    EXPECT_EQ(f.settings->summaryModel(), "");
    EXPECT_EQ(f.settings->summaryServerURL(), "http://localhost:11434/v1");
    EXPECT_EQ(f.settings->summaryKeyVariable(), std::nullopt);
    EXPECT_TRUE(f.modelRuns().isEmpty()); // the fetch waits for the write
    f.settle();
    EXPECT_EQ(summaryOnDisk(),
              object(R"({"backend": "openai-compatible", "baseUrl": "http://localhost:11434/v1"})"));
    EXPECT_EQ(f.modelRuns().size(), 1);
    EXPECT_EQ(f.settings->summaryModels(), (QStringList{"a", "b"}));
    EXPECT_EQ(f.settings->summaryModelsProblem(), std::nullopt);
    EXPECT_EQ(f.saved, std::vector<bool>{true});
    EXPECT_EQ(f.settings->currentSummaryService(), SummaryService::ollama);
}

TEST(SummarySettings, SwitchingServices) {
    struct Case {
        const char* what;
        QByteArray config;
        SummaryService to;
        std::optional<QJsonObject> summary; // absent: nothing written
        int fetches;
    };
    const Case cases[] = {
        {"ollama to another server",
         R"({"summary": {"backend": "openai-compatible", "baseUrl": "http://localhost:11434/v1"}})",
         SummaryService::otherServer,
         object(R"({"backend": "openai-compatible", "baseUrl": "http://localhost:8080/v1",
                    "apiKeyEnv": "SUMMARY_API_KEY"})"),
         1},
        {"own server to the same",
         R"({"summary": {"backend": "openai-compatible", "baseUrl": "https://mine.test/"}})",
         SummaryService::otherServer, std::nullopt, 0},
        {"gemini to claude code keeps the address",
         R"({"summary": {"backend": "openai-compatible", "apiKeyEnv": "GEMINI_API_KEY", "model": "g",
                         "baseUrl": "https://generativelanguage.googleapis.com/v1beta/openai"}})",
         SummaryService::claudeCode,
         object(
             R"({"backend": "claude-cli", "baseUrl": "https://generativelanguage.googleapis.com/v1beta/openai"})"),
         0},
        {"off", R"({})", SummaryService::off, object(R"({"backend": "none"})"), 0},
        {"an odd backend that maps to the chosen one", R"({"summary": {"backend": "Claude-cli"}})",
         SummaryService::openAI, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.config);
        const QByteArray before = test::readFile(configPath());
        f.settings->setSummaryService(c.to);
        f.settle();
        if (c.summary)
            EXPECT_EQ(summaryOnDisk(), *c.summary);
        else
            EXPECT_EQ(test::readFile(configPath()), before);
        EXPECT_EQ(f.modelRuns().size(), c.fetches);
        EXPECT_EQ(f.settings->currentSummaryService(), c.to);
    }
}

TEST(SummarySettings, GeminiBackFromClaudeCodeWritesTheDefaultAgain) {
    Fixture f(R"({"summary": {"backend": "claude-cli", "baseUrl": "https://mine.test/v1"}})");
    f.settings->setSummaryService(SummaryService::gemini);
    f.settle();
    EXPECT_EQ(summaryOnDisk().value("baseUrl"), "https://generativelanguage.googleapis.com/v1beta/openai");
    EXPECT_EQ(summaryOnDisk().value("apiKeyEnv"), "GEMINI_API_KEY");
}

TEST(SummarySettings, SavingTheKey) {
    struct Case {
        const char* backend;
        const char* baseUrl;
        bool stored;
        int fetches;
    };
    const Case cases[] = {
        {"claude-cli", "", false, 0},
        {"anthropic-api", "", true, 0},
        {"openai-compatible", "https://openrouter.ai/api/v1", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backend);
        auto keyring = std::make_shared<SimulatedKeyring>();
        SummaryKeys::setShared(std::make_shared<SummaryKeys::Store>(keyring, true));
        Fixture f(QByteArray(R"({"summary": {"backend": ")") + c.backend + R"(", "baseUrl": ")" + c.baseUrl +
                  "\"}}");
        EXPECT_EQ(f.settings->saveSummaryKey("  sk-1  "), c.stored);
        f.settle();
        EXPECT_EQ(f.settings->hasSummaryKey(), c.stored);
        EXPECT_EQ(f.saved, c.stored ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(f.modelRuns().size(), c.fetches);
        if (c.stored) {
            EXPECT_EQ(SummaryKeys::key(*f.settings->summaryKeyVariable()), "sk-1");
        }
        EXPECT_EQ(keyring->calls(), 0); // QA mode keeps keys in memory
        Log::waitUntilWritten();
        EXPECT_EQ(filesHolding("sk-1"), QStringList{}); // not config.json, not a log, no file at all
    }
    SummaryKeys::setShared(nullptr);
}

TEST(SummarySettings, AKeyTheKeyringFailsToRemoveStaysShown) {
    auto keyring = std::make_shared<SimulatedKeyring>();
    SummaryKeys::setShared(std::make_shared<SummaryKeys::Store>(keyring, false));
    Fixture f(R"({"summary": {"backend": "anthropic-api"}})");
    ASSERT_TRUE(f.settings->saveSummaryKey("sk-ant"));
    keyring->setRemoveFails("The keyring did not delete the key: locked");
    EXPECT_FALSE(f.settings->removeSummaryKey());
    EXPECT_TRUE(f.settings->hasSummaryKey());
    EXPECT_EQ(f.settings->summaryKeyError(), QString("The keyring did not delete the key: locked"));

    keyring->setRemoveFails(std::nullopt);
    EXPECT_TRUE(f.settings->removeSummaryKey());
    EXPECT_FALSE(f.settings->hasSummaryKey());
    EXPECT_EQ(f.settings->summaryKeyError(), std::nullopt);

    keyring->setUnavailable("No keyring is available");
    EXPECT_FALSE(f.settings->saveSummaryKey("sk-ant"));
    EXPECT_FALSE(f.settings->hasSummaryKey());
    EXPECT_EQ(f.settings->summaryKeyError(), QString("No keyring is available"));
    SummaryKeys::setShared(nullptr);
}

TEST(SummarySettings, ModelListAnswers) {
    const QString none = "The service offered no models. Type the model's name instead.";
    const QString failed =
        "Couldn't load the service's models. Check the address and the API key, or type the model's name.";
    struct Case {
        const char* what;
        QJsonObject step;
        QStringList models;
        std::optional<QString> problem;
    };
    const Case cases[] = {
        {"two names after progress", printing(twoModels), {"a", "b"}, std::nullopt},
        {"empty list", printing({R"({"models":[]})"}), {}, none},
        {"numbers", printing({R"({"models":[1,2]})"}), {}, failed},
        {"no models key", printing({R"({"error":"x"})"}), {}, failed},
        {"only the first object counts", printing({R"({"note":1})", R"({"models":["a"]})"}), {}, failed},
        {"failing exit", printing(twoModels, 1), {}, failed},
        {"no object line", printing({"models: a, b"}), {}, failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(R"({"summary": {"backend": "openai-compatible", "baseUrl": "http://localhost:1234/v1"}})",
                  c.step);
        f.settings->loadSummaryModels();
        EXPECT_TRUE(f.settings->loadingSummaryModels());
        f.settle();
        EXPECT_EQ(f.settings->summaryModels(), c.models);
        EXPECT_EQ(f.settings->summaryModelsProblem(), c.problem);
    }
    Fixture missing(R"({"summary": {"backend": "openai-compatible"}})");
    qputenv("CORVANE_CLI", (test::home() + "/no-such-tool").toUtf8());
    missing.settings->loadSummaryModels();
    missing.settle();
    EXPECT_EQ(missing.settings->summaryModelsProblem(), failed);
}

TEST(SummarySettings, NoModelListForServicesWithoutOne) {
    Fixture f(R"({"summary": {"backend": "codex-cli"}})");
    f.settings->loadSummaryModels();
    EXPECT_FALSE(f.settings->loadingSummaryModels());
    EXPECT_TRUE(f.modelRuns().isEmpty());
}

TEST(SummarySettings, CommittingTheAddressFetchesAfterTheWrite) {
    Fixture f(R"({"summary": {"backend": "openai-compatible", "baseUrl": "https://mine.test/v1"}})");
    f.settings->setDraft(Draft::summaryServerURL, "http://localhost:9000/v1");
    f.settings->commit(Draft::summaryServerURL);
    f.settle();
    EXPECT_EQ(summaryOnDisk().value("baseUrl"), "http://localhost:9000/v1");
    EXPECT_EQ(f.modelRuns().size(), 1);
    EXPECT_EQ(f.settings->summaryModels(), (QStringList{"a", "b"}));
}
