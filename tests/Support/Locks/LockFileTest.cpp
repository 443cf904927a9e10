#include "Support/Locks/LockOwner.h"

#include "Platform/Simulated/SimProcessInfo.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace corvane;

namespace {
QString lockPath() {
    return test::home() + QStringLiteral("/.recording.lock");
}

LockFile::Contents readText(const QByteArray& text) {
    EXPECT_TRUE(test::writeFile(lockPath(), text));
    return LockFile::read(lockPath());
}
} // namespace

TEST(LockFile, ReadsTheBareAndJsonForms) {
    using Kind = LockFile::Contents::Kind;
    struct Case {
        QByteArray text;
        std::optional<LockOwner> owner; // absent: malformed
    };
    const LockOwner full{
        .pid = 77, .processStart = "1234.000042", .program = "/usr/bin/corvane", .token = "T"};
    const Case cases[] = {
        {"", {}},
        {" \n\t \n", {}},
        {"4242\n", LockOwner{.pid = 4242}},
        {"  +42  ", LockOwner{.pid = 42}},
        {"2147483647", LockOwner{.pid = 2147483647}},
        {"0", {}},
        {"-7", {}},
        {"2147483648", {}},
        {"99999999999999999999", {}},
        {"+", {}},
        {"4 2", {}},
        {"42abc", {}},
        {R"({"pid":0})", {}},
        {R"({"pid":-1})", {}},
        {R"({"pid":"42"})", {}},
        {R"({"pid":4.5})", {}},
        {R"({"pid":2147483648})", {}},
        {R"({"pid":1e300})", {}},
        {R"({"program":"/x"})", {}},
        {R"({"pid":42,"program":7})", {}},
        {R"({"pid":42,"token":["A"]})", {}},
        {"[42]", {}},
        {"{\"pid\":42", {}},
        {"\n  {\"pid\":42,\"token\":null,\"extra\":{\"a\":1}}  \n", LockOwner{.pid = 42}},
        {R"({"token":"T","program":"\/usr\/bin\/corvane","pid":77,"processStart":"1234.000042"})", full},
        {full.encode(), full},
    };
    for (const Case& c : cases) {
        const auto contents = readText(c.text);
        if (c.owner)
            EXPECT_EQ(contents, LockFile::Contents::of(*c.owner)) << c.text.toStdString();
        else
            EXPECT_EQ(contents.kind(), Kind::malformed) << c.text.toStdString();
    }
}

TEST(LockFile, TellsAMissingFileFromOneThatCannotBeRead) {
    using Kind = LockFile::Contents::Kind;
    EXPECT_EQ(LockFile::read(lockPath()).kind(), Kind::missing);
    EXPECT_EQ(LockFile::read(test::home() + "/no/such/dir/.recording.lock").kind(), Kind::missing);

    ASSERT_TRUE(QDir(test::home()).mkdir(".recording.lock"));
    EXPECT_EQ(LockFile::read(lockPath()).kind(), Kind::malformed);
    ASSERT_TRUE(QDir(test::home()).rmdir(".recording.lock"));

    ASSERT_EQ(mkfifo(QFile::encodeName(lockPath()).constData(), 0600), 0);
    EXPECT_EQ(LockFile::read(lockPath()).kind(), Kind::malformed) << "a pipe must not block the reader";
    ASSERT_TRUE(QFile::remove(lockPath()));

    ASSERT_TRUE(QFile::link("/dev/zero", lockPath()));
    EXPECT_EQ(LockFile::read(lockPath()).kind(), Kind::malformed);
    ASSERT_TRUE(QFile::remove(lockPath()));

    ASSERT_TRUE(test::writeFile(lockPath(), QByteArray(LockFile::maximumSize + 10, ' ') + "42"));
    EXPECT_EQ(LockFile::read(lockPath()).kind(), Kind::malformed);

    if (geteuid() != 0) {
        ASSERT_TRUE(test::writeFile(lockPath(), "42"));
        QFile(lockPath()).setPermissions(QFileDevice::WriteOwner);
        EXPECT_EQ(LockFile::read(lockPath()).kind(), Kind::malformed);
    }
}

TEST(LockFile, WritesCompactJsonWithoutAbsentFields) {
    EXPECT_EQ(LockOwner{.pid = 9}.encode(), QByteArray(R"({"pid":9})"));
    const QByteArray text = LockOwner{.pid = 9, .program = "/a/b"}.encode();
    EXPECT_TRUE(text.contains(R"("program":"\/a\/b")")) << text.toStdString();
    EXPECT_FALSE(text.contains(' '));
    EXPECT_FALSE(text.contains("null"));
}

TEST(LockFile, JudgesLivenessFromTheProcessTable) {
    const LockOwner full{.pid = 50, .processStart = "100.000001", .program = "/usr/bin/corvane"};
    struct Case {
        const char* name;
        LockOwner owner;
        std::optional<ProcessSnapshot> running; // absent: no process with the pid
        OwnerState expected;
    };
    const Case cases[] = {
        {"gone", full, std::nullopt, OwnerState::stale},
        {"pid only, running", LockOwner{.pid = 50}, ProcessSnapshot{"9.000000", "/bin/other"},
         OwnerState::live},
        {"pid only, gone", LockOwner{.pid = 50}, std::nullopt, OwnerState::stale},
        {"empty start is no identity",
         LockOwner{.pid = 50, .processStart = "", .program = "/usr/bin/corvane"},
         ProcessSnapshot{"9.000000", "/bin/other"}, OwnerState::live},
        {"same identity", full, ProcessSnapshot{"100.000001", "/usr/bin/corvane"}, OwnerState::live},
        {"other start, path unreadable", full, ProcessSnapshot{"100.000002", std::nullopt},
         OwnerState::stale},
        {"other program, start unreadable", full, ProcessSnapshot{std::nullopt, "/bin/sh"},
         OwnerState::stale},
        {"same start, path unreadable", full, ProcessSnapshot{"100.000001", std::nullopt},
         OwnerState::unknown},
        {"nothing readable", full, ProcessSnapshot{}, OwnerState::unknown},
        {"start compared as text", full, ProcessSnapshot{"100.0000010", "/usr/bin/corvane"},
         OwnerState::stale},
    };
    for (const Case& c : cases) {
        SimProcessInfo table;
        if (c.running)
            table.setRunning(50, *c.running);
        EXPECT_EQ(LockFile::liveness(c.owner, LockFile::lookup(table)), c.expected) << c.name;
    }
}

TEST(LockFile, FormatsTheProcessStartWithSixDigits) {
    EXPECT_EQ(formatProcessStart(12, 5), "12.000005");
    EXPECT_EQ(formatProcessStart(0, 0), "0.000000");
    EXPECT_EQ(formatProcessStart(1700000000, 999999), "1700000000.999999");
}

TEST(LockFile, WhoamiLockDescribesAProcessTheSameWayEachTime) {
    const auto describe = [](const QStringList& args) {
        QProcess tool;
        tool.start(QStringLiteral(CORVANE_TOOLS_DIR "/corvane-devtool"), QStringList{"whoami-lock"} + args);
        EXPECT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0);
        return LockFile::parse(tool.readAllStandardOutput());
    };
    const QString self = QString::number(getpid());
    const auto first = describe({self});
    ASSERT_TRUE(first.owner());
    EXPECT_EQ(first, describe({self}));
    EXPECT_EQ(*first.owner(), ProcessIdentity::describe(getpid()));
    EXPECT_EQ(first.owner()->program, QFileInfo("/proc/self/exe").canonicalFilePath());
    EXPECT_TRUE(
        QRegularExpression(R"(^\d+\.\d{6}$)").match(first.owner()->processStart.value_or("")).hasMatch());

    const auto own = describe({});
    ASSERT_TRUE(own.owner());
    EXPECT_TRUE(own.owner()->program->endsWith("/corvane-devtool"));
    EXPECT_FALSE(own.owner()->token);
}

TEST(LockFile, OneJudgementForEveryLockWithAGraceForAnUnreadableOne) {
    SimProcessInfo processes(1);
    const LockOwner self = ProcessIdentity::current();
    processes.setRunning(self.pid, ProcessSnapshot{self.processStart, self.program});
    processes.setRunning(500, ProcessSnapshot{QString("10.000001"), QString("/usr/bin/other")});
    const auto lookup = LockFile::lookup(processes);
    const Date now = dateFromSecondsSince1970(1'800'000'000.0);
    const QByteArray otherLive = LockOwner{500, QString("10.000001"), QString("/usr/bin/other")}.encode();
    const struct {
        QByteArray text;
        OwnerState young; // written within the grace
        OwnerState old;   // written a minute before
    } cases[] = {
        {"", OwnerState::unknown, OwnerState::stale},
        {"{", OwnerState::unknown, OwnerState::stale},
        {R"({"pid":"x"})", OwnerState::unknown, OwnerState::stale},
        {"4243", OwnerState::stale, OwnerState::stale},      // a dead pid
        {self.encode(), OwnerState::live, OwnerState::live}, // our own
        {otherLive, OwnerState::live, OwnerState::live},     // a live other process
    };
    for (const auto& c : cases) {
        const auto contents = LockFile::parse(c.text);
        EXPECT_EQ(LockFile::judge(contents, addingSeconds(now, -2), lookup, now), c.young)
            << c.text.constData();
        EXPECT_EQ(LockFile::judge(contents, addingSeconds(now, -60), lookup, now), c.old)
            << c.text.constData();
    }
    // Without a date an unreadable lock is judged as old; without a file there is no owner.
    EXPECT_EQ(LockFile::judge(LockFile::Contents::malformed(), std::nullopt, lookup, now), OwnerState::stale);
    EXPECT_EQ(LockFile::judge(lockPath(), lookup, now), OwnerState::none);
}
