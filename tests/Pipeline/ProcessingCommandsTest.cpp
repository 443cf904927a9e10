#include "TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {
struct Result {
    int status = -1;
    QString out;
};

Result devtool(const QStringList& args, const QByteArray& input = {}) {
    QProcess process;
    process.start(CORVANE_TOOLS_DIR "/corvane-devtool", args);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}
} // namespace

TEST(ProcessingCommands, ClassifyAnErrorAndWordARecoveryNotice) {
    const auto classified =
        devtool({"classify-error", "--claude-login-missing", "claude reported an error: 401"});
    EXPECT_EQ(classified.status, 0);
    EXPECT_TRUE(classified.out.contains("kind=claudeLogin\nseverity=failed\n"))
        << classified.out.toStdString();
    EXPECT_TRUE(classified.out.contains("primary=logInToClaude (Log In to Claude…)"));

    const auto notice = devtool({"recovery-notice"}, R"({"event":"recovered","id":"b","durationSeconds":100}
{"event":"recovered","id":"a","durationSeconds":30,"waitingFor":"model"}
Recovering
)");
    EXPECT_EQ(notice.status, 0);
    EXPECT_EQ(notice.out, "events=2\ntext=About 2 minutes were saved from 2 calls. Writing the notes now.\n"
                          "callID=none\neventID=recovered|a,b\n");
    EXPECT_EQ(devtool({"recovery-notice"}, "{\"event\":\"complete\"}\n").status, 1);
}
