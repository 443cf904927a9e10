#include "SettingsFixtures.h"
#include "TestSupport.h"

#include "Support/Config/SummaryKeys.h"
#include "Support/Desktop/OwnedChildren.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Setup/SetupService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
struct ToolRun {
    QStringList lines;
    QStringList handed;
    int status = -1;
    bool done = false;
};

// Runs the tool through the service and waits for the completion.
ToolRun execute(SetupService& service, const QStringList& arguments) {
    auto run = std::make_shared<ToolRun>();
    service.execute(
        arguments, false, [run](const QString& line) { run->handed << line; },
        [run](const QStringList& lines, int status) {
            run->lines = lines;
            run->status = status;
            run->done = true;
        });
    EXPECT_TRUE(test::processEventsUntil([&] { return run->done; }));
    return *run;
}

QString checkLine(const char* name, bool ok) {
    return QString(R"({"event":"check","name":")") + name + R"(","ok":)" + (ok ? "true" : "false") + "}";
}

using test::printing;
} // namespace

TEST(ParseCheck, Lines) {
    struct Case {
        const char* line;
        std::optional<PrerequisiteCheck> expected;
    };
    auto check = [](QString name, bool ok, QString detail) {
        PrerequisiteCheck c;
        c.name = name;
        c.ok = ok;
        c.detail = detail;
        return c;
    };
    auto whisper = check("whisper-cli", false, "/opt/whisper-cli");
    whisper.path = "/opt/whisper-cli";
    auto model = check("a.bin", false, "missing");
    model.reason = "missing";
    model.totalBytes = 1.5e9;
    model.required = false;
    model.downloadable = true;
    model.path = "/m/a.bin";
    auto login = check("claude-login", true, "Ready");
    login.account = "ada@example.test";
    const Case cases[] = {
        {R"({"event":"check","name":"ffmpeg","ok":true})", check("ffmpeg", true, "Ready")},
        {R"({"event":"check","name":"ffmpeg","ok":false,"extra":1})", check("ffmpeg", false, "Not ready")},
        {R"({"event":"check","name":"whisper-cli","ok":false,"detail":"/opt/whisper-cli"})", whisper},
        {R"({"event":"check","name":"a.bin","ok":false,"reason":"missing","path":"/m/a.bin","total":1.5e9,)"
         R"("required":false,"downloadable":true})",
         model},
        {R"({"event":"check","name":"claude-login","ok":true,"account":"ada@example.test","total":"big"})",
         login},
        {R"({"event":"check","name":"ffmpeg","ok":"yes"})", std::nullopt},
        {R"({"event":"check","name":"ffmpeg"})", std::nullopt},
        {R"({"event":"progress","name":"ffmpeg","ok":true})", std::nullopt},
        {R"({"name":"ffmpeg","ok":true})", std::nullopt},
        {R"(["event","check"])", std::nullopt},
        {"checking ffmpeg… ok", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SetupService::parseCheck(c.line), c.expected);
    }
}

TEST(SetupService, PrerequisitesBecameReady) {
    auto c = [](const char* name, bool ok) { return *SetupService::parseCheck(checkLine(name, ok)); };
    EXPECT_TRUE(SetupService::prerequisitesBecameReady({c("ffmpeg", false)}, {c("ffmpeg", true)}));
    EXPECT_FALSE(SetupService::prerequisitesBecameReady({}, {c("ffmpeg", true)}));
    EXPECT_FALSE(SetupService::prerequisitesBecameReady({c("ffmpeg", true)}, {c("ffmpeg", true)}));
    EXPECT_FALSE(SetupService::prerequisitesBecameReady({c("ffmpeg", false)}, {c("ffprobe", true)}));
}

TEST(SetupService, UnforcedRefreshesWithinFiveSecondsRunOnce) {
    test::FakeSetupTool tool(printing({checkLine("ffmpeg", true)}));
    ManualClock clock;
    SetupService service(clock);
    QStringList order;
    service.refresh(false, [&] { order << "first"; });
    EXPECT_TRUE(service.checking());
    ASSERT_TRUE(test::processEventsUntil([&] { return !service.checking(); }));
    clock.advance(3);
    service.refresh(false, [&] { order << "second"; });
    EXPECT_EQ(order, (QStringList{"first", "second"}));
    EXPECT_EQ(tool.runs(), QStringList{"doctor --json"});
    ASSERT_EQ(service.checks().size(), 1);
    EXPECT_EQ(service.checks()[0].name, "ffmpeg");

    clock.advance(3);
    service.refresh(false);
    ASSERT_TRUE(test::processEventsUntil([&] { return !service.checking(); }));
    EXPECT_EQ(tool.runs().size(), 2);
}

TEST(SetupService, ForcedRefreshDuringARunWaitsForIt) {
    test::FakeSetupTool tool(printing({checkLine("ffmpeg", true)}));
    SetupService service;
    QStringList order;
    service.refresh(true, [&] {
        order << "a";
        // Queued from inside, unforced and within 5 s of the run: absorbed, so it runs at once.
        service.refresh(false, [&] { order << "c"; });
    });
    service.refresh(true, [&] { order << "b"; });
    ASSERT_TRUE(test::processEventsUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (QStringList{"a", "c", "b"}));
    EXPECT_EQ(tool.runs(), QStringList{"doctor --json"});
}

TEST(SetupService, CheckRunOutcomes) {
    test::FakeSetupTool tool;
    SetupService service;
    int becameReady = 0;
    service.onPrerequisitesChanged = [&] { ++becameReady; };
    auto check = [&](const QJsonObject& step) {
        tool.setStep(step);
        bool done = false;
        service.refresh(true, [&] { done = true; });
        ASSERT_TRUE(test::processEventsUntil([&] { return done; }));
    };

    check(printing({checkLine("ffmpeg", false), "plain text", R"({"event":"check","name":"x"})"}));
    ASSERT_EQ(service.checks().size(), 1);
    EXPECT_TRUE(service.prerequisitesAreMissing());
    EXPECT_EQ(becameReady, 0); // the old list was empty

    check(printing({checkLine("ffmpeg", true)}));
    EXPECT_EQ(becameReady, 1);
    EXPECT_FALSE(service.prerequisitesAreMissing());

    check(printing({"oops"}, 1));
    EXPECT_EQ(service.failure(), (SetupFailure{SetupFailure::Kind::other, "oops"}));
    EXPECT_EQ(service.checks().size(), 1); // kept

    check(printing({}, 1));
    EXPECT_EQ(service.failure()->message, "Setup checks could not run.");

    service.setFailure(std::nullopt);
    check(printing({"all quiet"}, 0));
    EXPECT_EQ(service.failure(), std::nullopt);

    // A tool that cannot start: its launch error is the one line, so it becomes the failure.
    qputenv("CORVANE_CLI", (test::home() + "/no-such-tool").toUtf8());
    check(printing({}));
    EXPECT_FALSE(service.failure()->message.isEmpty());
    EXPECT_NE(service.failure()->message, "Setup checks could not run.");
}

TEST(SetupService, MissingToolCompletesAtOnce) {
    qunsetenv("CORVANE_CLI");
    SetupService service;
    bool done = false;
    service.execute({"summary", "models", "--json"}, false, nullptr,
                    [&](const QStringList& lines, int status) {
                        EXPECT_TRUE(lines.isEmpty());
                        EXPECT_EQ(status, 1);
                        done = true;
                    });
    if (QFile::exists(QCoreApplication::applicationDirPath() + "/corvane"))
        GTEST_SKIP() << "a tool lies beside the test";
    EXPECT_TRUE(done);
    EXPECT_EQ(service.failure()->message,
              "The Corvane command line tool is missing from the app bundle. Reinstall Corvane.");
}

TEST(SetupService, OutputLinesAndStandardError) {
    test::FakeSetupTool tool;
    tool.setScenario(
        R"({"*": {"lines": ["one\r", "two", {"text": "warn\udcff", "stream": "stderr", "newline": false},
                                       {"text": "last", "newline": false}], "exit": 3}})");
    SetupService service;
    const ToolRun run = execute(service, {"setup", "--json"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.lines, (QStringList{"one\r", "two", "last"}));
    EXPECT_EQ(run.handed, (QStringList{"one\r", "two"})); // the rest after the last line feed is not handed
    const QString log = QString::fromUtf8(test::readFile(test::home() + "/logs/setup.log"));
    EXPECT_EQ(log, QString("warn") + QChar(0xFFFD));
}

TEST(SetupService, RunsGetTheHomeAndTheStoredKeys) {
    test::FakeSetupTool tool;
    ASSERT_TRUE(SummaryKeys::save("gem-key", "GEMINI_API_KEY"));
    SetupService service;
    execute(service, {"doctor", "--json"});
    const QJsonObject environment = tool.lastEnvironment();
    EXPECT_EQ(environment.value("CORVANE_HOME"), test::home());
    EXPECT_EQ(environment.value("GEMINI_API_KEY"), "gem-key");
    EXPECT_TRUE(
        environment.value("PATH").toString().endsWith("/.local/bin:" + QDir::homePath() + "/.bun/bin"));
    SummaryKeys::remove("GEMINI_API_KEY");
}

TEST(SetupService, RunsAfterQuittingBeganAreRefused) {
    test::FakeSetupTool tool(printing({R"({"models":["a"]})"}));
    OwnedChildren children;
    EXPECT_EQ(children.terminateAll(0), 0);
    SetupService service(Clock::system(), &children);
    const ToolRun run = execute(service, {"summary", "models", "--json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.lines, QStringList{ChildLaunchRefusedError{}.description()});
    EXPECT_TRUE(tool.runs().isEmpty());
}
