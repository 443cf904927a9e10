// The tool as a person meets it in a shell: the command list, --help, and wrong arguments.
#include "ToolRunner.h"

#include <gtest/gtest.h>

using namespace corvane::test;

TEST(ToolCommandLine, EveryCommandExplainsItself) {
    const QStringList usages{"init",
                             "config validate <file> --json",
                             "recover [<call id>] --finalize-only --json",
                             "import <file> --add-only --json",
                             "doctor --json",
                             "summary models --json"};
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
