// `doctor --json`: one check line per prerequisite, read back by the setup service's parser.
#include "ToolRunner.h"

#include "Support/Setup/Failure.h"
#include "Support/Setup/Prerequisites.h"
#include "Support/Setup/SetupService.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Programs that do nothing, under their names, in a folder of their own.
QString programs(const QStringList& names) {
    const QString folder = home() + "/bin";
    for (const QString& name : names) {
        writeFile(folder + "/" + name, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(folder + "/" + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QDir().mkpath(folder);
    return folder;
}

void writeConfig(const QByteArray& json) {
    writeFile(home() + "/config.json", json);
}

// The checks as the application reads them, by name.
QMap<QString, PrerequisiteCheck> doctor(const QProcessEnvironment& env) {
    const ToolRun run = runTool({"doctor", "--json"}, env);
    EXPECT_EQ(run.exitCode, 0) << run.err.join('\n').toStdString();
    QMap<QString, PrerequisiteCheck> checks;
    for (const QString& line : run.out) {
        const auto check = SetupService::parseCheck(line);
        EXPECT_TRUE(check) << "not a check line: " << line.toStdString();
        if (check)
            checks.insert(check->name, *check);
    }
    return checks;
}

} // namespace

TEST(ToolDoctor, AReadyMachineMakesOnlySatisfiedRowsThroughTheSetupService) {
    const QString bin = programs({"whisper-cli", "ffmpeg", "ffprobe", "claude"});
    writeFile(home() + "/models/ggml-large-v3-turbo-q5_0.bin",
              QByteArray("lmgg", 4) + QByteArray(1024, '\0'));
    writeFile(home() + "/user/.claude/.credentials.json", "{}");
    writeFile(home() + "/user/.claude.json", R"({"oauthAccount": {"emailAddress": "ada@example.com"}})");
    qputenv("PATH", bin.toLocal8Bit());
    qputenv("HOME", (home() + "/user").toLocal8Bit());
    qunsetenv("CLAUDE_CONFIG_DIR");
    qputenv("CORVANE_CLI", QFile::encodeName(corvaneTool()));

    SetupService service;
    service.refresh(true);
    ASSERT_TRUE(processEventsUntil([&] { return !service.checking(); }, 30000));
    QStringList names;
    for (const auto& check : service.checks())
        names << check.name;
    EXPECT_EQ(names, (QStringList{"whisper-cli", "ffmpeg", "ffprobe", "ggml-large-v3-turbo-q5_0.bin",
                                  "claude", "claude-login", "config"}));
    EXPECT_FALSE(service.prerequisitesAreMissing());
    for (const auto& check : service.checks())
        EXPECT_TRUE(check.ok) << check.name.toStdString() << ": " << check.detail.toStdString();
    EXPECT_EQ(service.checks()[4].path, bin + "/claude");
    EXPECT_EQ(service.checks()[5].account, "ada@example.com");

    const auto rows = Prerequisites::rows(service.checks(), false, false, std::nullopt);
    ASSERT_FALSE(rows.isEmpty());
    for (const auto& row : rows)
        EXPECT_TRUE(row.ok) << row.id.toStdString();
}

TEST(ToolDoctor, SaysWhatIsMissingAndWhy) {
    auto env = toolEnvironment(QString());
    env.insert("HOME", home() + "/user");
    env.remove("ANTHROPIC_API_KEY");

    auto nothingInstalled = doctor(env);
    for (const char* name : {"whisper-cli", "ffmpeg", "ffprobe", "claude"}) {
        EXPECT_FALSE(nothingInstalled[name].ok) << name;
        EXPECT_EQ(nothingInstalled[name].detail, QString(name) + " was not found.");
    }
    const PrerequisiteCheck model = nothingInstalled["ggml-large-v3-turbo-q5_0.bin"];
    EXPECT_FALSE(model.ok);
    EXPECT_TRUE(model.downloadable);
    // Without claude there is no login to check, so nothing reads as "not logged in".
    EXPECT_FALSE(nothingInstalled.contains("claude-login"));
    EXPECT_TRUE(nothingInstalled["config"].ok);

    writeFile(home() + "/models/mine.bin", "not a model");
    writeFile(home() + "/not-executable", "");
    writeConfig(R"({"transcription": {"local": {"model": "mine.bin"}},
                    "binaries": {"whisperCli": ")" +
                (home() + "/not-executable").toUtf8() + R"("}})");
    auto broken = doctor(env);
    EXPECT_EQ(broken["whisper-cli"].reason, "invalid-override");
    EXPECT_EQ(broken["whisper-cli"].path, home() + "/not-executable");
    EXPECT_TRUE(
        broken["whisper-cli"].detail.startsWith("whisper-cli was not found. The configured path is not "
                                                "executable: "));
    EXPECT_EQ(broken["mine.bin"].reason, "corrupt");
    EXPECT_FALSE(broken["mine.bin"].downloadable);

    writeConfig(R"({"transcription": {"local": {"model": "parakeet-tdt-0.6b-v3.q8_0.gguf"}}})");
    auto parakeet = doctor(env);
    EXPECT_TRUE(parakeet.contains("nemo-speech"));
    EXPECT_TRUE(parakeet["nemo-speech"].downloadable) << "the engine joins the model download";
    EXPECT_FALSE(parakeet.contains("whisper-cli"));

    writeConfig(R"({"transcription": {"backend": "server"}})");
    EXPECT_FALSE(doctor(env)["whisper-cli"].required) << "a transcription server needs no engine here";

    writeConfig(R"({"detection": {"watchedApps": {}}})");
    auto damaged = doctor(env);
    EXPECT_FALSE(damaged["config"].ok);
    EXPECT_EQ(damaged["config"].detail, "The setting detection.watchedApps must be an array, not an object.");
    EXPECT_TRUE(damaged.contains("ffmpeg")) << "the other checks still run, on the defaults";
}

TEST(ToolDoctor, InWordsNamesAndPathsReadAsTheyAre) {
    // A percent sign and a digit in a setting must not be taken for a place of the line's template.
    writeConfig(R"({"transcription": {"local": {"model": "x%3y%4.bin"}}})");
    auto env = toolEnvironment(QString());
    env.insert("HOME", home() + "/user");
    const ToolRun run = runTool({"doctor"}, env);
    const QString model = home() + "/models/x%3y%4.bin";
    const QRegularExpression line("^MISSING +" + QRegularExpression::escape("x%3y%4.bin") + " +" +
                                  QRegularExpression::escape("Model file " + model + " is missing.") + "$");
    EXPECT_EQ(run.out.filter(line).size(), 1) << run.out.join('\n').toStdString();
}

TEST(ToolDoctor, ChecksKeysWithoutPrintingThem) {
    auto env = toolEnvironment(QString());
    writeConfig(R"({"summary": {"backend": "anthropic-api"}})");
    env.remove("ANTHROPIC_API_KEY");
    EXPECT_FALSE(doctor(env)["anthropic-api-key"].ok);

    env.insert("ANTHROPIC_API_KEY", "sk-ant-very-secret");
    const ToolRun run = runTool({"doctor", "--json"}, env);
    EXPECT_FALSE((run.out + run.err).join('\n').contains("very-secret"));
    EXPECT_TRUE(doctor(env)["anthropic-api-key"].ok);
}

TEST(ToolDoctor, AsksOnlyTheUsersOwnSummaryServer) {
    LocalHttpServer up(LocalHttpServer::Reply{401, "{}"});
    const QString down = QStringLiteral("http://127.0.0.1:%1/v1").arg(closedPort());
    auto env = toolEnvironment(QString());
    env.remove("SUMMARY_API_KEY");

    writeConfig(R"({"summary": {"backend": "openai-compatible", "baseUrl": ")" + up.address().toUtf8() +
                "\"}}");
    auto answering = doctor(env);
    EXPECT_TRUE(answering["summary-server"].ok) << "any answer shows a server listens";
    EXPECT_EQ(answering["summary-server"].path, up.address());
    EXPECT_FALSE(answering["summary-api-key"].ok);
    EXPECT_FALSE(answering["summary-model"].ok);

    writeConfig(R"({"summary": {"backend": "openai-compatible", "model": "m", "baseUrl": ")" + down.toUtf8() +
                "\"}}");
    auto silent = doctor(env);
    EXPECT_FALSE(silent["summary-server"].ok);
    EXPECT_EQ(silent["summary-server"].path, down);
    EXPECT_TRUE(silent["summary-model"].ok);

    writeConfig(R"({"summary": {"backend": "openai-compatible", "baseUrl": "https://api.openai.com/v1"}})");
    EXPECT_FALSE(doctor(env).contains("summary-server")) << "a public API is not asked on every check";
}

TEST(ToolDoctor, AMissingClaudeIsNotInstalledAndNeverNotLoggedIn) {
    writeConfig(R"({"summary": {"backend": "claude-cli"}})");
    const struct {
        const char* name;
        bool installed;
        bool loggedIn;
        QString loginDetail; // empty: no login row
        bool missing;
        bool loginMissing;
        const char* waitingTitle;
    } cases[] = {
        {"no claude", false, false, {}, true, false, "Claude Code is not installed"},
        {"claude, logged out", true, false, "Not logged in", false, true, "Claude is not logged in"},
        {"claude, logged in", true, true, {}, false, false, "Waiting for setup"},
    };
    for (const auto& c : cases) {
        const QString user = home() + "/user-" + QString(c.name).replace(' ', '-').remove(',');
        if (c.loggedIn)
            writeFile(user + "/.claude/.credentials.json", "{}");
        auto env = toolEnvironment(c.installed ? programs({"claude"}) : home() + "/nothing");
        env.insert("HOME", user);
        env.remove("ANTHROPIC_API_KEY");
        env.remove("CLAUDE_CONFIG_DIR");
        const QList<PrerequisiteCheck> checks = doctor(env).values();

        EXPECT_EQ(Prerequisites::claudeMissing(checks), c.missing) << c.name;
        EXPECT_EQ(Prerequisites::claudeLoginMissing(checks), c.loginMissing) << c.name;
        QString loginDetail;
        bool logInOffered = false;
        for (const PrerequisiteRow& row : Prerequisites::summaryRows(checks)) {
            if (row.id == "claude-login") {
                loginDetail = row.detail.value_or("");
                logInOffered = row.action && row.action->kind == PrerequisiteRow::Action::Kind::logIn;
            }
            if (row.id == "claude" && !c.installed) {
                EXPECT_EQ(row.detail, "Not installed") << c.name;
            }
        }
        EXPECT_EQ(loginDetail, c.loginDetail) << c.name;
        EXPECT_EQ(logInOffered, c.loginMissing) << c.name;
        const Failure waiting =
            Failure::waiting(Prerequisite::summaryAccount, Prerequisites::claudeLoginMissing(checks),
                             std::nullopt, std::nullopt, Prerequisites::claudeMissing(checks));
        EXPECT_EQ(waiting.title, c.waitingTitle) << c.name;
        EXPECT_EQ(waiting.severity, Failure::Severity::waiting) << c.name;
    }
}
