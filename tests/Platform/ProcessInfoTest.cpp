#include "Platform/ProcessInfo.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace corvane;

TEST(ProcessInfo, DescribesThisProcess) {
    const auto& table = ProcessInfo::system();
    const std::int32_t pid = table.currentPid();
    EXPECT_EQ(pid, getpid());
    EXPECT_TRUE(table.isRunning(pid));

    const auto start = table.processStart(pid);
    ASSERT_TRUE(start);
    EXPECT_TRUE(QRegularExpression(R"(^(0|[1-9]\d*)\.\d{6}$)").match(*start).hasMatch())
        << start->toStdString();
    EXPECT_EQ(table.processStart(pid), start) << "the start must read the same every time";

    const auto program = table.program(pid);
    ASSERT_TRUE(program);
    EXPECT_EQ(*program, QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}

TEST(ProcessInfo, TellsAFinishedChildFromARunningOne) {
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const auto pid = static_cast<std::int32_t>(child.processId());
    const auto& table = ProcessInfo::system();
    EXPECT_TRUE(table.isRunning(pid));
    const auto snapshot = table.snapshot(pid);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->program, QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath());
    EXPECT_TRUE(snapshot->processStart);

    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_FALSE(table.isRunning(pid));
    EXPECT_FALSE(table.snapshot(pid));
}

TEST(ProcessInfo, NeverTreatsGroupAddressesAsProcesses) {
    const auto& table = ProcessInfo::system();
    for (std::int32_t pid : {0, -1, -getpid()}) {
        EXPECT_FALSE(table.isRunning(pid)) << pid;
        EXPECT_FALSE(table.processStart(pid)) << pid;
        EXPECT_FALSE(table.program(pid)) << pid;
    }
}

TEST(ProcessInfo, AnExitedChildNotYetReapedIsNotRunning) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        _exit(0);
    // Wait until it has exited without reaping it: a zombie.
    bool zombie = false;
    for (int i = 0; i < 500 && !zombie; ++i) {
        siginfo_t info{};
        zombie = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
        if (!zombie)
            usleep(10'000);
    }
    ASSERT_TRUE(zombie);
    EXPECT_FALSE(ProcessInfo::system().isRunning(pid));
    waitpid(pid, nullptr, 0);
}
