#include "TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
struct ToolRun {
    QStringList lines;
    QString errors;
};

ToolRun devtool(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(CORVANE_TOOLS_DIR "/corvane-devtool"), args);
    EXPECT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0);
    return {QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
            QString::fromUtf8(process.readAllStandardError())};
}
} // namespace

TEST(StoreCommands, ScanListsTheFixtureHomeNewestFirstAndDecodesNothingTheSecondTime) {
    const ToolRun run = devtool({"scan", "--home", test::fixture("home-a"), "--twice", "--stats"});
    const QStringList expected{
        "second\tdone\tZoom call\tno summary\ttrashable",
        "first\tdone\tRésumé review\tsummary\ttrashable",
        "unparsable\tfailed\tSlack call\tno summary\ttrashable",
    };
    ASSERT_EQ(run.lines.size(), 8) << run.lines.join('\n').toStdString();
    EXPECT_EQ(run.lines.mid(0, 3), expected);
    EXPECT_EQ(run.lines.mid(4, 3), expected);
    EXPECT_EQ(run.lines[7], "scan 2: 3 calls, 0 meta decodes, 0 summary decodes");
    EXPECT_EQ(run.errors.count("ERROR left out hostile"), 1) << run.errors.toStdString();
}

TEST(StoreCommands, SearchFoldsTheQueryAndShowsSnippets) {
    EXPECT_EQ(devtool({"search", "--home", test::fixture("home-a"), "RESUME"}).lines,
              QStringList({"first\tRésumé\t-\t-"}));
    EXPECT_EQ(
        devtool({"search", "--home", test::fixture("home-a"), "budget", "--scope", "Transcripts"}).lines,
        QStringList({"first\tbudget\ttranscript only\tDana: Shall we look at the budget first?"}));
}
