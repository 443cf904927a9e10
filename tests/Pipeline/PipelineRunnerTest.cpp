#include "FakeCorvane.h"
#include "TestSupport.h"

#include "Pipeline/PipelineRunner.h"
#include "Support/Desktop/OwnedChildren.h"
#include "Support/Foundation/Log.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
void PrintTo(const PipelineOutcome& outcome, std::ostream* os) {
    *os << "kind " << int(outcome.kind) << " reason " << outcome.reason.value_or("<none>").toStdString();
}
} // namespace corvane

using namespace corvane;
using Lane = PipelineRunner::Lane;

namespace {

// One run's lines and outcome as the main thread saw them.
struct RunRecord {
    QStringList lines;
    std::optional<PipelineOutcome> outcome;
    bool done() const { return outcome.has_value(); }
};

std::shared_ptr<RunRecord> start(PipelineRunner& runner, const QStringList& arguments,
                                 Lane lane = Lane::processing) {
    auto run = std::make_shared<RunRecord>();
    runner.run(
        arguments, lane, [run](const QString& line) { run->lines << line; },
        [run](const PipelineOutcome& outcome) {
            EXPECT_FALSE(run->outcome) << "completion called twice";
            run->outcome = outcome;
        });
    return run;
}

PipelineOutcome finish(const std::shared_ptr<RunRecord>& run) {
    EXPECT_TRUE(test::processEventsUntil([&] { return run->done(); }, 15000));
    return run->outcome.value_or(PipelineOutcome::failed(QString("no completion")));
}

QString appLog() {
    Log::waitUntilWritten();
    return QString::fromUtf8(test::readFile(test::home() + "/logs/app.log"));
}

QString missingToolText() {
    return "The Corvane command line tool is missing from the app bundle. Reinstall Corvane.";
}

PipelineRunner::Options withChildren(OwnedChildren& children) {
    PipelineRunner::Options options;
    options.children = &children;
    return options;
}

ChildProcessSpec program(const QString& path) {
    ChildProcessSpec spec;
    spec.program = path;
    return spec;
}

} // namespace

TEST(PipelineRunner, ExitStatusesBecomeOutcomes) {
    test::FakeCorvane fake;
    fake.scenario(R"({
        "process s0":   {"exit": 0},
        "process s75":  {"exit": 75},
        "process s78":  {"exit": 78},
        "process s130": {"exit": 130},
        "process s143": {"exit": 143},
        "process s1":   {"exit": 1},
        "process s2":   {"lines": ["boom"], "exit": 2},
        "process term": {"lines": ["half way"], "signal": "TERM"},
        "process kill": {"lines": ["half way"], "signal": "KILL"}
    })");
    const std::vector<std::pair<QString, PipelineOutcome>> cases{
        {"s0", PipelineOutcome::succeeded()},          {"s75", PipelineOutcome::handledByAnotherProcess()},
        {"s78", PipelineOutcome::waiting()},           {"s130", PipelineOutcome::interrupted()},
        {"s143", PipelineOutcome::interrupted()},      {"s1", PipelineOutcome::failed()},
        {"s2", PipelineOutcome::failed("boom")},       {"term", PipelineOutcome::interrupted()},
        {"kill", PipelineOutcome::failed("half way")},
    };
    PipelineRunner runner;
    std::vector<std::shared_ptr<RunRecord>> runs;
    for (const auto& [name, expected] : cases)
        runs.push_back(start(runner, {"process", name}));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(finish(runs[i]), cases[i].second) << cases[i].first.toStdString();
}

TEST(PipelineRunner, LinesInOrderLastMessageAndLogs) {
    test::FakeCorvane fake;
    fake.scenario(R"({"process": [
        {"lines": ["first", "", "{\"message\":\"json reason\"}", "{\"x\":1}", "cr kept\r",
                   {"text": "caf\u00e9 last", "newline": false}], "exit": 1},
        {"lines": ["first", "{\"message\":\"json reason\"}", "{\"x\":1}", "   "], "exit": 1}
    ]})");
    PipelineRunner runner;
    auto full = start(runner, {"process", "C1", "--resume"});
    auto dropped = start(runner, {"process", "C1", "--resume"});

    EXPECT_EQ(finish(full), PipelineOutcome::failed(QString::fromUtf8("caf\u00e9 last")));
    EXPECT_EQ(full->lines, (QStringList{"first", "", R"({"message":"json reason"})", R"({"x":1})",
                                        "cr kept\r", QString::fromUtf8("caf\u00e9 last")}));
    EXPECT_EQ(finish(dropped), PipelineOutcome::failed("json reason"));

    const QString log = QString::fromUtf8(test::readFile(runner.logPath()));
    EXPECT_EQ(runner.logPath(), test::home() + "/logs/pipeline.log");
    static const QRegularExpression header(R"(^\d{4}-\d\d-\d\dT[\d:.]+Z \$ corvane process C1 --resume$)",
                                           QRegularExpression::MultilineOption);
    EXPECT_EQ(log.count(header), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QString::fromUtf8("cr kept\r\ncaf\u00e9 last\n"))) << log.toStdString();
    EXPECT_EQ(appLog().count("INFO corvane process C1 --resume exited with 1\n"), 2);
}

TEST(PipelineRunner, LongLinesAndUndecodableBytes) {
    test::FakeCorvane fake;
    const QByteArray longLine(300000, 'x');
    // Too long for an environment variable: the scenario goes in a file.
    const QString scenario = test::home() + "/scenario.json";
    test::writeFile(scenario, R"({"process": {"lines": [")" + longLine +
                                  R"(", {"hex": "ff fe", "text": " tail"}], "exit": 1}})");
    fake.scenario(QFile::encodeName(scenario));
    PipelineRunner runner;
    auto run = start(runner, {"process", "C1"});
    const QString replaced = QString(QChar::ReplacementCharacter) + QChar::ReplacementCharacter + " tail";
    EXPECT_EQ(finish(run), PipelineOutcome::failed(replaced));
    EXPECT_EQ(run->lines, (QStringList{QString::fromLatin1(longLine), replaced}));
}

TEST(PipelineRunner, HumanReadableMessages) {
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {"plain progress", "plain progress"},
        {"  padded \r", "padded"},
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {R"({"event":"done","message":"all good"})", "all good"},
        {R"(  {"message":"padded json"}  )", "padded json"},
        {R"({"message":3})", std::nullopt},
        {R"({"x":1})", std::nullopt},
        {"{not json", "{not json"},
        {R"({"message":"m"} trailing)", R"({"message":"m"} trailing)"},
        {"[1,2]", "[1,2]"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(PipelineRunner::humanReadable(line), expected) << line.toStdString();
}

TEST(PipelineRunner, EnvironmentExtendsPathAndAddsKeysAndHome) {
    const QString home = QDir::homePath();
    const QString additions =
        ":/opt/homebrew/bin:/usr/local/bin:" + home + "/.local/bin:" + home + "/.bun/bin";
    auto pathOf = [](const QStringList& environment) {
        for (const QString& entry : environment)
            if (entry.startsWith("PATH="))
                return std::optional<QString>(entry.mid(5));
        return std::optional<QString>();
    };
    const QByteArray saved = qgetenv("PATH");
    qunsetenv("PATH");
    EXPECT_EQ(pathOf(PipelineRunner::environment()), "/usr/bin:/bin" + additions);
    qputenv("PATH", "");
    EXPECT_EQ(pathOf(PipelineRunner::environment()), additions);
    qputenv("PATH", "/usr/local/bin:/usr/bin:/bin");
    EXPECT_EQ(pathOf(PipelineRunner::environment()), "/usr/local/bin:/usr/bin:/bin" + additions);
    qputenv("PATH", saved);

    // What the tool itself sees.
    test::FakeCorvane fake;
    qputenv("OPENAI_API_KEY", "inherited");
    qputenv("ANTHROPIC_API_KEY", "inherited too");
    qputenv("CORVANE_HOME", QFile::encodeName(test::home()));
    PipelineRunner::setSummaryKeyProvider([] {
        return std::map<QString, QString>{{"OPENAI_API_KEY", "stored"}, {"GEMINI_API_KEY", "stored g"}};
    });
    PipelineRunner runner;
    EXPECT_EQ(finish(start(runner, {"init"}, Lane::housekeeping)), PipelineOutcome::succeeded());
    PipelineRunner::setSummaryKeyProvider({});

    const auto invocations = fake.invocations();
    ASSERT_EQ(invocations.size(), 1);
    const QJsonObject environment = invocations[0].value("env").toObject();
    EXPECT_EQ(environment.value("PATH").toString(), QString::fromLocal8Bit(saved) + additions);
    EXPECT_EQ(environment.value("OPENAI_API_KEY").toString(), "stored");
    EXPECT_EQ(environment.value("GEMINI_API_KEY").toString(), "stored g");
    EXPECT_EQ(environment.value("ANTHROPIC_API_KEY").toString(), "inherited too");
    EXPECT_EQ(environment.value("CORVANE_HOME").toString(), test::home());
    EXPECT_EQ(invocations[0].value("args").toArray(), QJsonArray{"init"});
    EXPECT_EQ(invocations[0].value("stdin").toString(), "/dev/null");
    EXPECT_EQ(invocations[0].value("pgid"), invocations[0].value("pid"))
        << "the tool leads a group of its own";
}

TEST(PipelineRunner, LocatesTheTool) {
    QTemporaryDir withTool;
    QTemporaryDir withoutTool;
    test::writeFile(withTool.filePath("corvane"), "#!/bin/sh\n");
    qputenv("CORVANE_CLI", "");
    EXPECT_EQ(PipelineRunner::bundledCLI(withTool.path()), withTool.filePath("corvane"));
    EXPECT_EQ(PipelineRunner::bundledCLI(withoutTool.path()), std::nullopt);
    qputenv("CORVANE_CLI", "/nonexistent");
    EXPECT_EQ(PipelineRunner::bundledCLI(withoutTool.path()), "/nonexistent");
    qunsetenv("CORVANE_CLI");
    EXPECT_EQ(PipelineRunner::bundledCLI(withoutTool.path()), std::nullopt);
}

TEST(PipelineRunner, MissingToolFailsWithoutPipelineLog) {
    qunsetenv("CORVANE_CLI");
    ASSERT_EQ(PipelineRunner::bundledCLI(), std::nullopt) << "a corvane lies beside the test executable";
    PipelineRunner runner;
    EXPECT_EQ(finish(start(runner, {"process", "C1"})), PipelineOutcome::failed(missingToolText()));
    EXPECT_FALSE(QFile::exists(runner.logPath()));
    EXPECT_TRUE(appLog().contains(" ERROR the corvane command line tool is missing from the app bundle\n"));
}

TEST(PipelineRunner, NonexistentToolFailsWithTheLaunchError) {
    qputenv("CORVANE_CLI", "/nonexistent");
    PipelineRunner runner;
    const PipelineOutcome outcome = finish(start(runner, {"process", "C1"}));
    qunsetenv("CORVANE_CLI");
    ASSERT_EQ(outcome.kind, PipelineOutcome::Kind::failed);
    ASSERT_TRUE(outcome.reason);
    EXPECT_TRUE(appLog().contains(" ERROR could not launch /nonexistent: " + *outcome.reason + "\n"))
        << appLog().toStdString();
    EXPECT_TRUE(test::readFile(runner.logPath()).endsWith(" $ corvane process C1\n"));
}

TEST(PipelineRunner, LanesRunIndependentlyAndEachInOrder) {
    test::FakeCorvane fake;
    fake.scenario(R"({
        "process slow": {"lines": ["working"], "hang": true},
        "process next": {"lines": ["next"]},
        "recover":      {"lines": ["recovered"]}
    })");
    OwnedChildren children;
    PipelineRunner runner(withChildren(children));
    auto slow = start(runner, {"process", "slow"});
    auto next = start(runner, {"process", "next"});
    ASSERT_TRUE(test::processEventsUntil([&] { return !slow->lines.isEmpty(); }));
    // Housekeeping goes on while processing is busy.
    EXPECT_EQ(finish(start(runner, {"recover"}, Lane::housekeeping)), PipelineOutcome::succeeded());
    EXPECT_TRUE(next->lines.isEmpty()) << "the processing lane ran two tools at once";

    EXPECT_EQ(children.terminateAll(5.0), 0);
    EXPECT_EQ(finish(slow), PipelineOutcome::interrupted());
    EXPECT_EQ(finish(next), PipelineOutcome::interrupted()) << "refused after quitting began";
    EXPECT_TRUE(next->lines.isEmpty());
}

TEST(PipelineRunner, GrandchildHoldingThePipeDoesNotBlockTheLane) {
    test::FakeCorvane fake;
    fake.scenario(R"({"process": {"lines": ["started"], "grandchild": 120, "hang": true},
                      "recover": {"lines": ["grandchild left behind"], "grandchild": 120}})");
    OwnedChildren children;
    PipelineRunner runner(withChildren(children));

    // A tool that exits by itself while its helper still holds the pipe.
    auto leaves = start(runner, {"recover"}, Lane::housekeeping);
    EXPECT_EQ(finish(leaves), PipelineOutcome::succeeded());
    EXPECT_EQ(leaves->lines, QStringList{"grandchild left behind"});

    // A terminated tool whose helper ignores SIGTERM.
    auto run = start(runner, {"process", "C1"});
    ASSERT_TRUE(test::processEventsUntil([&] { return !run->lines.isEmpty(); }));
    EXPECT_EQ(children.terminateAll(5.0), 0);
    EXPECT_EQ(finish(run), PipelineOutcome::interrupted());
    EXPECT_EQ(finish(start(runner, {"process", "C2"})), PipelineOutcome::interrupted());
    EXPECT_EQ(children.runningCount(), 0);
}

TEST(OwnedChildren, TerminateAllAndTheRefusalAfterIt) {
    test::FakeCorvane fake;
    fake.scenario(R"({"process": {"lines": ["stubborn"], "hang": true, "onTerm": "ignore"}})");
    {
        OwnedChildren idle;
        EXPECT_EQ(idle.terminateAll(1.0), 0);
        EXPECT_TRUE(idle.isClosed());
    }

    OwnedChildren children;
    PipelineRunner runner(withChildren(children));
    auto stubborn = start(runner, {"process", "C1"});
    ASSERT_TRUE(test::processEventsUntil([&] { return !stubborn->lines.isEmpty(); }));
    fake.killAtEnd();
    EXPECT_EQ(children.terminateAll(0.3), 1);
    EXPECT_EQ(children.runningCount(), 1);

    auto launched = children.launch(program(test::FakeCorvane::path()));
    ASSERT_FALSE(launched);
    EXPECT_TRUE(std::holds_alternative<ChildLaunchRefusedError>(launched.error()));
    EXPECT_EQ(describe(launched.error()), "Corvane is quitting, so no new background work was started");

    auto refused = start(runner, {"process", "C2"}, Lane::housekeeping);
    EXPECT_EQ(finish(refused), PipelineOutcome::interrupted());
    EXPECT_EQ(fake.invocations().size(), 1) << "nothing was started after quitting began";

    ::killpg(pid_t(fake.invocations()[0].value("pgid").toInteger()), SIGKILL);
    EXPECT_EQ(finish(stubborn), PipelineOutcome::failed("stubborn"));
    EXPECT_EQ(children.runningCount(), 0);
}

TEST(OwnedChildren, FinishedForgetsOnlyThatProcess) {
    OwnedChildren children;
    auto first = children.launch(program("/bin/true"));
    auto second = children.launch(program("/bin/true"));
    ASSERT_TRUE(first && second);
    auto stranger = ChildProcess::start(program("/bin/true"));
    ASSERT_TRUE(stranger);
    children.finished(*stranger);
    EXPECT_EQ(children.runningCount(), 2);
    children.finished(*first);
    children.finished(*first);
    EXPECT_EQ(children.runningCount(), 1);
    for (const auto& child : {*first, *second, *stranger})
        EXPECT_EQ(child->waitForExit(), 0);
}
