// `init` and `config validate`, run as the application runs them and read back through the
// application's own validation reader.
#include "ToolRunner.h"

#include "Support/Config/ConfigValidation.h"

#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

std::expected<ValidatedConfig, CorvaneConfig::Error> validated(const QByteArray& document) {
    return CorvaneConfig::validate(document, corvaneTool());
}

QString refusal(const QByteArray& document) {
    const auto result = validated(document);
    if (result)
        return QStringLiteral("<accepted>");
    const auto* invalid = std::get_if<CorvaneConfig::InvalidConfiguration>(&result.error());
    return invalid ? invalid->reason
                   : QStringLiteral("<other error: %1>").arg(CorvaneConfig::describe(result.error()));
}

} // namespace

TEST(ToolInit, WritesADefaultConfigThatTheApplicationAdopts) {
    const QString nested = home() + "/fresh/home";
    auto env = toolEnvironment();
    env.insert("CORVANE_HOME", nested);
    const ToolRun run = runTool({"init"}, env);
    ASSERT_EQ(run.exitCode, 0) << run.err.join('\n').toStdString();
    for (const char* folder : {"calls", "logs", "models"})
        EXPECT_TRUE(QFileInfo(nested + "/" + folder).isDir()) << folder;

    const QByteArray written = readFile(nested + "/config.json");
    EXPECT_TRUE(written.contains("\n    \"detection\": {")) << "pretty-printed";
    EXPECT_FALSE(written.contains("\\/"));
    const auto config = validated(written);
    ASSERT_TRUE(config) << CorvaneConfig::describe(config.error()).toStdString();
    EXPECT_EQ(config->detection, DetectionConfig::fallback());
    EXPECT_EQ(config->reading, ReadingConfig());
}

TEST(ToolInit, NeverReplacesAConfigThatIsThere) {
    const QByteArray damaged = "{ \"ownerName\": ";
    writeFile(home() + "/config.json", damaged);
    const ToolRun run = runTool({"init"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(readFile(home() + "/config.json"), damaged);
    EXPECT_TRUE(run.lastErrorLine().contains("left as it is")) << run.lastErrorLine().toStdString();
}

TEST(ToolValidate, GivesTheEffectiveConfigurationAndIgnoresUnknownKeys) {
    const QByteArray document = R"({
        "ownerName": "Ada",
        "somethingNew": {"x": [1, 2]},
        "summary": {"backend": "openai-compatible", "baseUrl": "http://localhost:11434/v1", "future": 1},
        "detection": {"watchedApps": [{"name": "Zoom", "bundlePrefix": "us.zoom.xos", "autoRecord": true}],
                      "endGraceSeconds": 4}
    })";
    const auto config = validated(document);
    ASSERT_TRUE(config) << CorvaneConfig::describe(config.error()).toStdString();
    EXPECT_EQ(config->reading, (ReadingConfig{"Ada", "openai-compatible"}));
    EXPECT_EQ(config->detection.watchedApps, (QList<WatchedApp>{{"Zoom", "us.zoom.xos", true, true}}));
    EXPECT_EQ(config->detection.endGraceSeconds, 4);
    EXPECT_EQ(config->detection.startDebounceSeconds, 2);

    // The reply also carries what the tool itself derived for the chosen service.
    const QString candidate = home() + "/candidate.json";
    writeFile(candidate, document);
    const ToolRun run = runTool({"config", "validate", candidate, "--json"});
    ASSERT_EQ(run.events().size(), 1);
    const QJsonObject summary = run.events()[0]["config"].toObject()["summary"].toObject();
    EXPECT_EQ(summary["baseUrl"].toString(), "http://localhost:11434/v1");
    EXPECT_FALSE(summary.contains("apiKeyEnv")) << "a server on this computer takes no key";
}

TEST(ToolValidate, RefusesWithAReasonAPersonUnderstands) {
    const struct {
        const char* document;
        const char* reason;
    } cases[] = {
        {"{\n  \"ownerName\": \"Ada\",\n  \"language\" \"en\"\n}",
         "The settings file is not valid JSON: missing name separator at line 3, column 15."},
        {"[1, 2]", "The settings file must hold one JSON object."},
        {R"({"detection": {"startDebounceSeconds": "2"}})",
         "The setting detection.startDebounceSeconds must be a number, not a string."},
        {R"({"detection": {"watchedApps": [{"name": "Zoom", "bundlePrefix": "us.zoom"}, {"name": "Meet"}]}})",
         "The setting detection.watchedApps[1].bundlePrefix is missing."},
        {R"({"detection": {"watchedApps": [{"name": " ", "bundlePrefix": "x"}]}})",
         "Watched app 1 in detection.watchedApps needs a name and a bundlePrefix that are not empty."},
        {R"({"detection": {"promptTimeoutSeconds": 0}})",
         "The setting detection.promptTimeoutSeconds must be from 1 to 3600 seconds, not 0."},
        {R"({"detection": {"endGraceSeconds": -1}})",
         "The setting detection.endGraceSeconds must be from 0 to 3600 seconds, not -1."},
        {R"({"summary": {"backend": "gpt"}})",
         "The setting summary.backend must be one of \"claude-cli\", \"codex-cli\", \"anthropic-api\", "
         "\"openai-compatible\", \"none\", not \"gpt\"."},
        {R"({"summary": {"baseUrl": "localhost:11434"}})",
         "The setting summary.baseUrl must be an http or https address such as http://localhost:8080, not "
         "\"localhost:11434\"."},
        {R"({"summary": {"apiKeyEnv": "MY KEY"}})", "The setting summary.apiKeyEnv must name an environment "
                                                    "variable such as OPENAI_API_KEY, not \"MY KEY\"."},
        {R"({"transcription": {"backend": "cloud"}})",
         "The setting transcription.backend must be one of \"local\", \"server\", not \"cloud\"."},
        {R"({"transcription": {"local": {"model": "../../etc/passwd"}}})",
         "The setting transcription.local.model must be the name of a file in the models folder, not "
         "\"../../etc/passwd\"."},
        {R"({"transcription": {"server": {"url": "ftp://host/x"}}})",
         "The setting transcription.server.url must be an http or https address such as "
         "http://localhost:8080, "
         "not \"ftp://host/x\"."},
        {R"({"vocabulary": ["Corvane", 7]})",
         "The setting vocabulary must be a list of texts; entry 2 is a number."},
        {R"({"binaries": {"whisperCli": "whisper-cli"}})",
         "The setting binaries.whisperCli must be the absolute path of a program, not \"whisper-cli\"."},
        {R"({"ownerName": 7})", "The setting ownerName must be a string, not a number."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.document).toStdString(), c.reason) << c.document;
}

TEST(ToolValidate, NeverWritesTheFileItJudges) {
    const QString path = home() + "/config.json";
    for (const QByteArray& document : {QByteArray("{\"detection\": {}}"), QByteArray("{ broken")}) {
        writeFile(path, document);
        QFile::setPermissions(path, QFile::ReadOwner);
        const QDateTime before = QFileInfo(path).lastModified();
        const ToolRun run = runTool({"config", "validate", path, "--json"});
        EXPECT_EQ(run.exitCode == 0, document.startsWith("{\"")) << document.constData();
        EXPECT_EQ(readFile(path), document);
        EXPECT_EQ(QFileInfo(path).lastModified(), before);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST(ToolValidate, AMissingFileIsRefusedWithItsPath) {
    const ToolRun run = runTool({"config", "validate", home() + "/nothing.json", "--json"});
    EXPECT_NE(run.exitCode, 0);
    ASSERT_EQ(run.events().size(), 1);
    EXPECT_EQ(run.events()[0]["message"].toString(),
              "There is no settings file at " + home() + "/nothing.json.");
}

// What only `process` and `setup` read is judged as they judge it: the same sentence from the
// tool's validation as from setup reading the same file as its config.json.
TEST(ToolValidate, JudgesTheProcessingSettingsAsProcessAndSetupDo) {
    const struct {
        const char* document;
        const char* reason; // nullptr: accepted
    } cases[] = {
        {R"({"transcription": {"server": {"model": "large-v3", "apiKeyEnv": "WHISPER_KEY",
                                          "timeoutSeconds": 30.5, "future": true},
                               "local": {"downloadUrl": "http://mirror.example/models",
                                         "sha256": "0123456789abcdefABCDEF0123456789abcdef0123456789abcdef0123456789"}},
             "summary": {"timeoutSeconds": 86400}})",
         nullptr},
        {R"({"transcription": {"server": {"model": null, "apiKeyEnv": "", "timeoutSeconds": null},
                               "local": {"sha256": ""}}, "summary": {"timeoutSeconds": null}})",
         nullptr},
        {R"({"transcription": {"server": {"model": 5}}})",
         "The setting transcription.server.model must be a string, not a number."},
        {R"({"transcription": {"server": {"apiKeyEnv": ["KEY"]}}})",
         "The setting transcription.server.apiKeyEnv must be a string, not an array."},
        {R"({"transcription": {"server": {"apiKeyEnv": "MY KEY"}}})",
         "The setting transcription.server.apiKeyEnv must name an environment variable, not \"MY KEY\"."},
        {R"({"transcription": {"server": {"timeoutSeconds": "600"}}})",
         "The setting transcription.server.timeoutSeconds must be a number, not a string."},
        {R"({"transcription": {"server": {"timeoutSeconds": 0}}})",
         "The setting transcription.server.timeoutSeconds must be a number of seconds above 0, not 0."},
        {R"({"transcription": {"local": {"downloadUrl": "ftp://mirror.example/models"}}})",
         "The setting transcription.local.downloadUrl must be an http or https address, not "
         "\"ftp://mirror.example/models\"."},
        {R"({"transcription": {"local": {"downloadUrl": "https://"}}})",
         "The setting transcription.local.downloadUrl must be an http or https address, not \"https://\"."},
        {R"({"transcription": {"local": {"sha256": "0123456789abcdef"}}})",
         "The setting transcription.local.sha256 must be 64 hexadecimal digits."},
        {R"({"transcription": {"local": {"sha256": "g123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"}}})",
         "The setting transcription.local.sha256 must be 64 hexadecimal digits."},
        {R"({"summary": {"timeoutSeconds": -5}})",
         "The setting summary.timeoutSeconds must be a number of seconds above 0, not -5."},
        {R"({"summary": {"timeoutSeconds": 86401}})",
         "The setting summary.timeoutSeconds must be a number of seconds above 0, not 86401."},
        {R"({"summary": {"timeoutSeconds": true}})",
         "The setting summary.timeoutSeconds must be a number, not a Boolean."},
    };
    const QString path = home() + "/config.json";
    for (const auto& c : cases) {
        writeFile(path, c.document);
        const ToolRun validate = runTool({"config", "validate", path, "--json"});
        ASSERT_EQ(validate.events().size(), 1) << c.document;
        if (!c.reason) {
            EXPECT_EQ(validate.exitCode, 0) << validate.events()[0]["message"].toString().toStdString();
            EXPECT_TRUE(validate.events()[0]["valid"].toBool()) << c.document;
            continue;
        }
        EXPECT_NE(validate.exitCode, 0) << c.document;
        EXPECT_EQ(validate.events()[0]["message"].toString().toStdString(), c.reason) << c.document;

        const ToolRun setup = runTool({"setup", "--json"});
        ASSERT_FALSE(setup.events().isEmpty()) << c.document;
        EXPECT_EQ(setup.events()[0]["message"].toString().toStdString(), c.reason) << c.document;
    }
}
