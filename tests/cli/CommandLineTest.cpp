// The tool as a person meets it in a shell: the command list, --help, and wrong arguments.
#include "ToolRunner.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace corvane::test;

TEST(ToolCommandLine, EveryCommandExplainsItself) {
    const QStringList usages{"init",
                             "config validate <file> [--json]",
                             "recover [<call id>] [--finalize-only] [--json]",
                             "import <file> [--add-only] [--json]",
                             "doctor [--json]",
                             "summary models [--json]"};
    const ToolRun overview = runTool({"--help"});
    EXPECT_EQ(overview.exitCode, 0);
    for (const QString& usage : usages) {
        EXPECT_TRUE(overview.out.contains("  " + usage)) << usage.toStdString();
        const QStringList words = usage.split(' ').filter(QRegularExpression("^[a-z]+$"));
        const QStringList command =
            words.mid(0, usage.startsWith("config") || usage.startsWith("summary") ? 2 : 1);
        const ToolRun help = runTool(command + QStringList{"--help"});
        EXPECT_EQ(help.exitCode, 0) << usage.toStdString();
        ASSERT_FALSE(help.out.isEmpty()) << usage.toStdString();
        EXPECT_EQ(help.out.first(), "usage: corvane " + usage);
        EXPECT_GT(help.out.size(), 2) << usage.toStdString() << ": more than the usage line";
    }
}

TEST(ToolCommandLine, WrongArgumentsGetOneSentenceAndStatus64) {
    const struct {
        QStringList args;
        QString sentence;
    } cases[] = {
        {{"transcribe"}, "\"transcribe\" is not a corvane command; corvane --help lists them."},
        {{"config", "check"}, "\"config check\" is not a corvane command; corvane --help lists them."},
        {{"init", "now"}, "init takes no arguments; see corvane init --help."},
        {{"config", "validate", "--json"},
         "config validate needs the path of one file; see corvane config validate --help."},
        {{"import", "--json"}, "import needs the audio file to add; see corvane import --help."},
        {{"doctor", "--all"}, "doctor takes only --json; see corvane doctor --help."},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, 64) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.err, QStringList{c.sentence}) << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(runTool({}).exitCode, 64);
}

TEST(ToolCommandLine, WithoutJsonItSpeaksInWords) {
    const auto [id, fed] = simRecordingKilled(1.0);
    ASSERT_FALSE(id.isEmpty());
    const ToolRun recovered = runTool({"recover"}, toolEnvironment(QString()));
    EXPECT_EQ(recovered.exitCode, 0);
    ASSERT_EQ(recovered.out.size(), 2) << recovered.out.join('\n').toStdString();
    EXPECT_TRUE(recovered.out[0].startsWith("Recovered " + id + " from Slack, "))
        << recovered.out[0].toStdString();
    EXPECT_TRUE(recovered.out[0].endsWith(" seconds; it waits for whisper-cli."));
    EXPECT_EQ(recovered.out[1], id + " is ready to process.");

    const ToolRun doctor = runTool({"doctor"}, toolEnvironment(QString()));
    EXPECT_TRUE(doctor.out.contains(QRegularExpression("^MISSING +ffmpeg +ffmpeg was not found\\.$")))
        << doctor.out.join('\n').toStdString();

    writeFile(home() + "/config.json", "{\"detection\": []}");
    const ToolRun refused = runTool({"config", "validate", home() + "/config.json"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_EQ(refused.err, QStringList{"The setting detection must be an object, not an array."});
}
