// `summary models --json` against a server of the test's own on 127.0.0.1, read back by the
// settings model; and the tool's answer to SIGTERM and SIGINT.
#include "ToolRunner.h"

#include "Platform/Simulated/SimulatedKeyring.h"
#include "Support/Config/SummaryKeys.h"
#include "Support/Setup/SetupService.h"
#include "UI/ViewModels/Settings/SettingsState.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace corvane;
using namespace corvane::test;

namespace {

void useServer(const QString& address) {
    writeFile(home() + "/config.json",
              R"({"summary": {"backend": "openai-compatible", "baseUrl": ")" + address.toUtf8() + "\"}}");
}

ToolRun models(const QProcessEnvironment& env = toolEnvironment()) {
    return runTool({"summary", "models", "--json"}, env);
}

CorvaneConfig::Result acceptEverything(const QByteArray&) {
    return {};
}

} // namespace

TEST(ToolSummaryModels, TheSettingsModelGetsTheServersModelsWithTheStoredKey) {
    LocalHttpServer server(LocalHttpServer::Reply{200, R"({"object": "list", "data": [
        {"id": "llama3.2", "object": "model"}, {"id": "qwen2.5:7b", "object": "model"}, {"object": "model"}]})"});
    useServer(server.address());
    SummaryKeys::setShared(std::make_shared<SummaryKeys::Store>(std::make_shared<SimulatedKeyring>(), true));
    SummaryKeys::provideToTheTool();
    ASSERT_TRUE(SummaryKeys::save("sk-local-1", "SUMMARY_API_KEY"));
    qputenv("CORVANE_CLI", QFile::encodeName(corvaneTool()));

    SetupService runner;
    SettingsState settings(home() + "/config.json", acceptEverything);
    settings.setSetupService(&runner);
    settings.loadSummaryModels();
    ASSERT_TRUE(processEventsUntil([&] { return !settings.loadingSummaryModels(); }, 30000));
    EXPECT_EQ(settings.summaryModels(), (QStringList{"llama3.2", "qwen2.5:7b"}));
    EXPECT_EQ(settings.summaryModelsProblem(), std::nullopt);

    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray request = server.requests()[0];
    EXPECT_TRUE(request.startsWith("GET /v1/models ")) << request.constData();
    EXPECT_TRUE(request.contains("Authorization: Bearer sk-local-1\r\n")) << request.constData();
}

TEST(ToolSummaryModels, EachFailureIsOneSentenceAndNoModels) {
    LocalHttpServer refusing(LocalHttpServer::Reply{401, R"({"error": "bad key"})"});
    LocalHttpServer garbled(LocalHttpServer::Reply{200, "<html>hello</html>"});
    const QString down = QStringLiteral("http://127.0.0.1:%1/v1").arg(closedPort());
    const struct {
        QByteArray config;
        QString sentence;
    } cases[] = {
        {R"({"summary": {"backend": "openai-compatible", "baseUrl": ")" + down.toUtf8() + "\"}}",
         "Nothing answered at " + down + ": "},
        {R"({"summary": {"backend": "openai-compatible", "baseUrl": ")" + refusing.address().toUtf8() +
             "\"}}",
         "The summary service at " + refusing.address() + " refused the API key (HTTP 401)."},
        {R"({"summary": {"backend": "openai-compatible", "baseUrl": ")" + garbled.address().toUtf8() + "\"}}",
         "The summary service at " + garbled.address() + " sent a models list that could not be read."},
        // An address holding a percent sign reads as it stands.
        {R"({"summary": {"backend": "openai-compatible", "baseUrl": ")" + refusing.address().toUtf8() +
             "/a%2Fb\"}}",
         "The summary service at " + refusing.address() + "/a%2Fb refused the API key (HTTP 401)."},
        {R"({"summary": {"backend": "claude-cli"}})",
         "Model lists come only from an OpenAI-compatible summary service, and the summary backend is "
         "\"claude-cli\"."},
        {R"({"summary": {"backend": "openai-compatible", "baseUrl": 5}})",
         "The setting summary.baseUrl must be a string, not a number."},
    };
    for (const auto& c : cases) {
        writeFile(home() + "/config.json", c.config);
        const ToolRun run = models();
        EXPECT_EQ(run.exitCode, 1) << c.config.constData();
        // A backend without a model list says so in a JSON line too; the other failures print none.
        if (c.config.contains("claude-cli")) {
            ASSERT_EQ(run.events().size(), 1);
            EXPECT_EQ(run.out.size(), 1);
            EXPECT_EQ(run.events()[0]["event"].toString(), "no-model-list");
            EXPECT_EQ(run.events()[0]["backend"].toString(), "claude-cli");
            EXPECT_TRUE(run.events()[0]["message"].toString().startsWith(c.sentence));
        } else {
            EXPECT_TRUE(run.out.isEmpty()) << c.config.constData();
        }
        EXPECT_TRUE(run.lastErrorLine().startsWith(c.sentence)) << run.lastErrorLine().toStdString();
    }

    // What the settings window then shows.
    useServer(down);
    qputenv("CORVANE_CLI", QFile::encodeName(corvaneTool()));
    SetupService runner;
    SettingsState settings(home() + "/config.json", acceptEverything);
    settings.setSetupService(&runner);
    settings.loadSummaryModels();
    ASSERT_TRUE(processEventsUntil([&] { return !settings.loadingSummaryModels(); }, 30000));
    EXPECT_TRUE(settings.summaryModels().isEmpty());
    EXPECT_TRUE(
        settings.summaryModelsProblem().value_or("").startsWith("Couldn't load the service's models."));
}

TEST(ToolSignals, ATerminatedOrInterruptedRunExits143Or130) {
    const struct {
        int signal;
        int status;
    } cases[] = {{SIGTERM, 143}, {SIGINT, 130}};
    for (const auto& c : cases) {
        LocalHttpServer hanging(std::nullopt);
        useServer(hanging.address());
        const ToolRun run =
            runTool({"summary", "models", "--json"}, toolEnvironment(), [&](QProcess& process) {
                // Once the request is out, the tool waits on the server.
                processEventsUntil([&] { return !hanging.requests().isEmpty(); }, 20000);
                ::kill(pid_t(process.processId()), c.signal);
            });
        ASSERT_EQ(hanging.requests().size(), 1) << c.signal;
        EXPECT_FALSE(run.crashed) << c.signal;
        EXPECT_EQ(run.exitCode, c.status) << c.signal;
        EXPECT_TRUE(run.out.isEmpty());
    }
}
